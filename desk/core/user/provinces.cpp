/*
 * Holds the constant province table behind the begin and end pointers the header declares, which
 * callers walk as a half-open range from ProvincesBegin to ProvincesEnd. Entries stay in the
 * service's order, which here is also ascending id order. Each entry carries its name, whether the
 * home lists show it, and the famous-school page's cache file and button names. The button names
 * of 山西 and 陕西 put the 1 on the other entry than the cache files do, so neither name can be built
 * from the other.
 */
#include "desk/core/user/provinces.h"

#include <iterator>

namespace {

// The cache file names are those stored files already carry: 山西 is
// "Shanxi1", 陕西 "Shanxi", and the spellings of 江西 and 山东 stay as
// they were.
constexpr Province kProvinces[] = {
    {1, L"北京", true, L"MXHJBeijing.txt", L"ButtonbeijingMXHJ"},
    {18, L"天津", true, L"MXHJTianjin.txt", L"ButtontianjinMXHJ"},
    {35, L"河北", true, L"MXHJHebei.txt", L"ButtonhebeiMXHJ"},
    {219, L"山西", true, L"MXHJShanxi1.txt", L"ButtonshanxiMXHJ"},
    {351, L"内蒙古", true, L"MXHJNeimenggu.txt", L"ButtonneimengguMXHJ"},
    {465, L"辽宁", true, L"MXHJLiaoning.txt", L"ButtonliaoningMXHJ"},
    {580, L"吉林", true, L"MXHJJilin.txt", L"ButtonjilinMXHJ"},
    {650, L"黑龙江", true, L"MXHJHeilongjiang.txt", L"ButtonheilongjiangMXHJ"},
    {792, L"上海", true, L"MXHJShanghai.txt", L"ButtonshanghaiMXHJ"},
    {810, L"江苏", true, L"MXHJJiangsu.txt", L"ButtonjiangsuMXHJ"},
    {926, L"浙江", true, L"MXHJZhejiang.txt", L"ButtonzhejiangMXHJ"},
    {1028, L"安徽", true, L"MXHJAnhui.txt", L"ButtonanhuiMXHJ"},
    {1150, L"福建", true, L"MXHJFujian.txt", L"ButtonfujianMXHJ"},
    {1245, L"江西", true, L"MXHJJangxi.txt", L"ButtonjiangxiMXHJ"},
    {1357, L"山东", true, L"MXHJShangdong.txt", L"ButtonshandongMXHJ"},
    {1515, L"河南", true, L"MXHJHenan.txt", L"ButtonhenanMXHJ"},
    {1692, L"湖北", true, L"MXHJHubei.txt", L"ButtonhubeiMXHJ"},
    {1809, L"湖南", true, L"MXHJHunan.txt", L"ButtonhunanMXHJ"},
    {1946, L"广东", true, L"MXHJGuangdong.txt", L"ButtonguangdongMXHJ"},
    {2089, L"广西", true, L"MXHJGuangxi.txt", L"ButtonguangxiMXHJ"},
    {2213, L"海南", true, L"MXHJHainan.txt", L"ButtonhainanMXHJ"},
    {2240, L"重庆", true, L"MXHJChongqing.txt", L"ButtonchongqingMXHJ"},
    {2279, L"四川", true, L"MXHJSichuan.txt", L"ButtonsichuanMXHJ"},
    {2482, L"贵州", true, L"MXHJGuizhou.txt", L"ButtonguizhouMXHJ"},
    {2580, L"云南", true, L"MXHJYunnan.txt", L"ButtonyunnanMXHJ"},
    {2726, L"西藏", false, L"MXHJXiZang.txt", L"ButtonxizangMXHJ"},
    {2807, L"陕西", true, L"MXHJShanxi.txt", L"Buttonshanxi1MXHJ"},
    {2925, L"甘肃", true, L"MXHJGansu.txt", L"ButtongansuMXHJ"},
    {3026, L"青海", true, L"MXHJQinghai.txt", L"ButtonqinghaiMXHJ"},
    {3078, L"宁夏", true, L"MXHJNingxia.txt", L"ButtonningxiaMXHJ"},
    {3106, L"新疆", true, L"MXHJXinjiang.txt", L"ButtonxinjiangMXHJ"},
    {3219, L"台湾", false, L"MXHJTaiWan.txt", L"ButtontaiwanMXHJ"},
    {3292, L"香港", false, L"MXHJXiangGang.txt", L"ButtonxianggangMXHJ"},
    {3314, L"澳门", false, L"MXHJAoMen.txt", L"ButtonaomenMXHJ"},
};

}  // namespace

// Points at the first entry; the array has static storage, so the pointers stay valid for the
// whole run and callers need not copy the entries.
const Province* ProvincesBegin() {
    return std::begin(kProvinces);
}

// One past the last entry, never to be dereferenced; with ProvincesBegin it spans exactly 34
// entries, four of them with on_home_lists false.
const Province* ProvincesEnd() {
    return std::end(kProvinces);
}
