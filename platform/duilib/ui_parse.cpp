/*
 * Reads skin numbers whole and reports, for attribute handlers, the ones that do not read. TakeInt
 * is the shared scanner: it moves a pointer past one signed integer and the blanks around it, so
 * ReadInt, and TakeInts for rectangles and sizes, only have to check the commas and that nothing
 * follows. The *Attribute functions pass each result through Reported, which files a kBadValue
 * report with the attribute's name and text when reading failed, and hand the optional back
 * unchanged.
 */
#include "platform/duilib/ui_parse.h"

#include <cwctype>

#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_report.h"

namespace DuiLib {

namespace {

// Only spaces and tabs count as blanks; a newline left in the text makes it unreadable.
void SkipSpaces(const wchar_t*& p) {
    while (*p == L' ' || *p == L'\t') ++p;
}

// One integer at p, which moves past it; nothing when there is none or it
// leaves the range.
std::optional<int> TakeInt(const wchar_t*& p, int min, int max) {
    SkipSpaces(p);
    bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    if (!std::iswdigit(*p))
        return std::nullopt;
    long long value = 0;
    for (; std::iswdigit(*p); ++p) {
        value = value * 10 + (*p - L'0');
        // The bound is INT_MAX + 1 so that "-2147483648" still reads before the sign is applied; a
        // longer run of digits stops here, before value can overflow.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    SkipSpaces(p);
    if (negative)
        value = -value;
    // Checked after the sign: with min 0, "-0" reads as 0 but "-1" is refused.
    if (value < min || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

// count integers separated by commas, and nothing else.
bool TakeInts(LPCTSTR text, int* out, int count) {
    if (!text)
        return false;
    const wchar_t* p = text;
    for (int i = 0; i < count; ++i) {
        // TakeInt already skipped the blanks after the previous number, so "1 , 2" reads; a
        // missing or different separator fails here.
        if (i > 0 && *p++ != L',')
            return false;
        std::optional<int> value = TakeInt(p, -kMaxCoordinate, kMaxCoordinate);
        if (!value)
            return false;
        out[i] = *value;
    }
    // Anything after the last part fails the read: "1,2,3,4,5" stops on the fifth comma when a
    // rectangle is read.
    return *p == 0;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Only an empty value leads to a report, which holds the attribute's name and its text as written.
template <typename T>
std::optional<T> Reported(std::optional<T> value, const CControlUI* control, LPCTSTR name,
                          LPCTSTR text) {
    if (!value) {
        SkinReport report;
        report.problem = SkinProblem::kBadValue;
        report.attribute = name;
        report.value = text;
        ReportSkinProblem(report, control);
    }
    return value;
}

}  // namespace

std::optional<int> ReadInt(LPCTSTR text, int min, int max) {
    if (!text)
        return std::nullopt;
    const wchar_t* p = text;
    std::optional<int> value = TakeInt(p, min, max);
    // Trailing characters, as in "12px", make the text unreadable.
    if (!value || *p != 0)
        return std::nullopt;
    return value;
}

std::optional<DWORD> ReadColor(LPCTSTR text) {
    if (!text)
        return std::nullopt;
    const wchar_t* p = text;
    SkipSpaces(p);
    // A bare hex run such as "3A88D8" is refused: a colour needs '#' or "0x"/"0X" before it.
    if (*p == L'#')
        p += 1;
    else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        p += 2;
    else
        return std::nullopt;
    DWORD color = 0;
    int digits = 0;
    for (int d = HexDigit(*p); d >= 0; d = HexDigit(*++p)) {
        // A ninth digit ends the read at once, before the shift would push the first digit out of
        // 32 bits.
        if (++digits > 8)
            return std::nullopt;
        color = (color << 4) | static_cast<DWORD>(d);
    }
    SkipSpaces(p);
    if (*p != 0 || (digits != 6 && digits != 8))
        return std::nullopt;
    // Six digits carry no alpha, so it is made opaque: "#3A88D8" becomes 0xFF3A88D8; eight digits
    // are kept as written, alpha first.
    return digits == 6 ? color | 0xFF000000u : color;
}

std::optional<RECT> ReadRect(LPCTSTR text) {
    int parts[4];
    if (!TakeInts(text, parts, 4))
        return std::nullopt;
    return RECT{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<SIZE> ReadSize(LPCTSTR text) {
    int parts[2];
    if (!TakeInts(text, parts, 2))
        return std::nullopt;
    return SIZE{parts[0], parts[1]};
}

std::optional<int> IntAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value, int min,
                                int max) {
    return Reported(ReadInt(value, min, max), control, name, value);
}

std::optional<DWORD> ColorAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value) {
    return Reported(ReadColor(value), control, name, value);
}

std::optional<RECT> RectAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value) {
    return Reported(ReadRect(value), control, name, value);
}

std::optional<SIZE> SizeAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value) {
    return Reported(ReadSize(value), control, name, value);
}

LPCTSTR PictureAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value) {
    TDrawInfo info;
    bool clean = true;
    // A null or empty picture is not checked; one that ParseDrawInfo refuses, or reads only in
    // part (clean false), is reported, and the text is still returned as written.
    if (value && *value && (!ParseDrawInfo(value, &info, &clean) || !clean))
        Reported(std::optional<bool>(), control, name, value);
    return value;
}

// A separate problem from kBadValue: the value is not judged, the name is what nobody took.
void UnknownAttribute(const CControlUI* control, LPCTSTR name, LPCTSTR value) {
    SkinReport report;
    report.problem = SkinProblem::kUnknownAttribute;
    report.attribute = name;
    report.value = value;
    ReportSkinProblem(report, control);
}

}  // namespace DuiLib
