#include "desk/pages/famous/area_table.h"

#include <iterator>

namespace famous {

namespace {

// The cache file names are those stored files already carry: 山西 is
// "Shanxi1", 陕西 "Shanxi", and the spellings of 江西 and 山东 stay as
// they were.
constexpr Area kAreas[] = {
    {1, L"北京", L"MXHJBeijing.txt", L"ButtonbeijingMXHJ"},
    {18, L"天津", L"MXHJTianjin.txt", L"ButtontianjinMXHJ"},
    {35, L"河北", L"MXHJHebei.txt", L"ButtonhebeiMXHJ"},
    {219, L"山西", L"MXHJShanxi1.txt", L"ButtonshanxiMXHJ"},
    {351, L"内蒙古", L"MXHJNeimenggu.txt", L"ButtonneimengguMXHJ"},
    {465, L"辽宁", L"MXHJLiaoning.txt", L"ButtonliaoningMXHJ"},
    {580, L"吉林", L"MXHJJilin.txt", L"ButtonjilinMXHJ"},
    {650, L"黑龙江", L"MXHJHeilongjiang.txt", L"ButtonheilongjiangMXHJ"},
    {792, L"上海", L"MXHJShanghai.txt", L"ButtonshanghaiMXHJ"},
    {810, L"江苏", L"MXHJJiangsu.txt", L"ButtonjiangsuMXHJ"},
    {926, L"浙江", L"MXHJZhejiang.txt", L"ButtonzhejiangMXHJ"},
    {1028, L"安徽", L"MXHJAnhui.txt", L"ButtonanhuiMXHJ"},
    {1150, L"福建", L"MXHJFujian.txt", L"ButtonfujianMXHJ"},
    {1245, L"江西", L"MXHJJangxi.txt", L"ButtonjiangxiMXHJ"},
    {1357, L"山东", L"MXHJShangdong.txt", L"ButtonshandongMXHJ"},
    {1515, L"河南", L"MXHJHenan.txt", L"ButtonhenanMXHJ"},
    {1692, L"湖北", L"MXHJHubei.txt", L"ButtonhubeiMXHJ"},
    {1809, L"湖南", L"MXHJHunan.txt", L"ButtonhunanMXHJ"},
    {1946, L"广东", L"MXHJGuangdong.txt", L"ButtonguangdongMXHJ"},
    {2089, L"广西", L"MXHJGuangxi.txt", L"ButtonguangxiMXHJ"},
    {2213, L"海南", L"MXHJHainan.txt", L"ButtonhainanMXHJ"},
    {2240, L"重庆", L"MXHJChongqing.txt", L"ButtonchongqingMXHJ"},
    {2279, L"四川", L"MXHJSichuan.txt", L"ButtonsichuanMXHJ"},
    {2482, L"贵州", L"MXHJGuizhou.txt", L"ButtonguizhouMXHJ"},
    {2580, L"云南", L"MXHJYunnan.txt", L"ButtonyunnanMXHJ"},
    {2726, L"西藏", L"MXHJXiZang.txt", L"ButtonxizangMXHJ"},
    {2807, L"陕西", L"MXHJShanxi.txt", L"Buttonshanxi1MXHJ"},
    {2925, L"甘肃", L"MXHJGansu.txt", L"ButtongansuMXHJ"},
    {3026, L"青海", L"MXHJQinghai.txt", L"ButtonqinghaiMXHJ"},
    {3078, L"宁夏", L"MXHJNingxia.txt", L"ButtonningxiaMXHJ"},
    {3106, L"新疆", L"MXHJXinjiang.txt", L"ButtonxinjiangMXHJ"},
    {3219, L"台湾", L"MXHJTaiWan.txt", L"ButtontaiwanMXHJ"},
    {3292, L"香港", L"MXHJXiangGang.txt", L"ButtonxianggangMXHJ"},
    {3314, L"澳门", L"MXHJAoMen.txt", L"ButtonaomenMXHJ"},
};

const Area* FindById(int area_id) {
    for (const Area& area : kAreas) {
        if (area.id == area_id) {
            return &area;
        }
    }
    return nullptr;
}

}  // namespace

const Area* AreasBegin() {
    return std::begin(kAreas);
}

const Area* AreasEnd() {
    return std::end(kAreas);
}

std::wstring GetAreaName(int area_id) {
    const Area* area = FindById(area_id);
    return area ? area->name : kAreas[0].name;
}

std::wstring GetAreaCacheFileName(int area_id) {
    const Area* area = FindById(area_id);
    return area ? area->cache_file : kAreas[0].cache_file;
}

int FindAreaId(const std::wstring& name) {
    for (const Area& area : kAreas) {
        if (name == area.name) {
            return area.id;
        }
    }
    return -1;
}

const Area* FindAreaByButton(const std::wstring& button) {
    for (const Area& area : kAreas) {
        if (button == area.button) {
            return &area;
        }
    }
    return nullptr;
}

}  // namespace famous
