#include "desk/pages/answer/html_sanitizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "desk/pages/answer/html_text.h"
#include "weburl/web_url.h"

namespace mirel {
namespace {

// Attributes any kept element may carry.
constexpr const char* kCommonAttributes[] = {"class", "style", "title", "align", "valign",
                                             "dir",   "lang",  "width", "height"};

struct ElementRule {
    const char* name;
    bool isVoid;
    // Attributes of its own, beyond the common ones (null-terminated).
    const char* const* attributes;
};

constexpr const char* kNone[] = {nullptr};
constexpr const char* kList[] = {"type", "start", nullptr};
constexpr const char* kRule[] = {"size", "noshade", "color", nullptr};
constexpr const char* kBreak[] = {"clear", nullptr};
constexpr const char* kFont[] = {"color", "face", "size", nullptr};
constexpr const char* kTable[] = {"border", "cellpadding", "cellspacing", "bgcolor",
                                  "frame",  "rules",       "summary",     nullptr};
constexpr const char* kColumn[] = {"span", nullptr};
constexpr const char* kRow[] = {"bgcolor", nullptr};
constexpr const char* kCell[] = {"colspan", "rowspan", "bgcolor", "nowrap",
                                 "abbr",    "scope",   nullptr};
constexpr const char* kPicture[] = {"src", "alt", "border", "hspace", "vspace", nullptr};
constexpr const char* kLink[] = {"href", nullptr};

// What answers are written with: text formatting, paragraphs, lists,
// tables, pictures and links.
constexpr ElementRule kKept[] = {
    {"a", false, kLink},          {"b", false, kNone},      {"big", false, kNone},
    {"blockquote", false, kNone}, {"br", true, kBreak},     {"caption", false, kNone},
    {"center", false, kNone},     {"code", false, kNone},   {"col", true, kColumn},
    {"colgroup", false, kColumn}, {"dd", false, kNone},     {"del", false, kNone},
    {"div", false, kNone},        {"dl", false, kNone},     {"dt", false, kNone},
    {"em", false, kNone},         {"font", false, kFont},   {"h1", false, kNone},
    {"h2", false, kNone},         {"h3", false, kNone},     {"h4", false, kNone},
    {"h5", false, kNone},         {"h6", false, kNone},     {"hr", true, kRule},
    {"i", false, kNone},          {"img", true, kPicture},  {"ins", false, kNone},
    {"li", false, kNone},         {"ol", false, kList},     {"p", false, kNone},
    {"pre", false, kNone},        {"s", false, kNone},      {"small", false, kNone},
    {"span", false, kNone},       {"strike", false, kNone}, {"strong", false, kNone},
    {"sub", false, kNone},        {"sup", false, kNone},    {"table", false, kTable},
    {"tbody", false, kNone},      {"td", false, kCell},     {"tfoot", false, kNone},
    {"th", false, kCell},         {"thead", false, kNone},  {"tr", false, kRow},
    {"tt", false, kNone},         {"u", false, kNone},      {"ul", false, kList},
};

// Elements whose content the browser does not read as markup: left out up
// to their end tag.
constexpr const char* kRawText[] = {"script",   "style",    "xmp",      "iframe", "noembed",
                                    "noframes", "noscript", "textarea", "title",  "plaintext"};
// Elements left out together with everything they hold.
constexpr const char* kDroppedWhole[] = {"object", "applet", "template", "svg",
                                         "math",   "select", "frameset", "head",
                                         "audio",  "video",  "canvas",   "map"};

template <typename List>
bool Listed(const List& list, std::string_view name) {
    return std::any_of(std::begin(list), std::end(list),
                       [name](const char* entry) { return name == entry; });
}

// Elements open at once, as the browser would nest them; an element opened
// deeper is left out, its content kept. Answers nest a few levels; the
// bound keeps each end tag's search, and the tags closed at the end, short.
constexpr std::size_t kMaxOpenElements = 128;
// Attributes read of one tag; the rest are left out. An element keeps at
// most a dozen, each name once.
constexpr std::size_t kMaxTagAttributes = 64;

const ElementRule* KeptRule(std::string_view name) {
    for (const ElementRule& rule : kKept) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

bool AttributeAllowed(const ElementRule& rule, std::string_view name) {
    if (Listed(kCommonAttributes, name)) {
        return true;
    }
    for (const char* const* own = rule.attributes; *own; ++own) {
        if (name == *own) {
            return true;
        }
    }
    return false;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

std::string LowerCopy(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// The address the browser would read, as it reads it: blanks and controls
// around it gone, tabs and line breaks inside it gone.
std::string AddressAsRead(const std::string& value) {
    std::string address;
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') {
            address += c;
        }
    }
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(address.begin(), address.end(), blank);
    const auto last = std::find_if_not(address.rbegin(), address.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

bool InlinePicture(std::string_view address) {
    for (const char* type : {"png", "gif", "jpeg", "jpg", "webp", "bmp"}) {
        const std::string prefix = std::string("data:image/") + type;
        if (StartsWithNoCase(address, prefix) && address.size() > prefix.size() &&
            (address[prefix.size()] == ';' || address[prefix.size()] == ',')) {
            return true;
        }
    }
    return false;
}

bool OfTheService(const WebOrigin& origin, const std::string& serviceRoot) {
    WebOrigin service;
    return ParseWebOrigin(serviceRoot, service) && origin == service;
}

// The kept form of an address, or empty when it is not kept. A picture is
// fetched as soon as the page shows, which tells its host who reads which
// answer when: it comes from the service or from the page itself. A link
// leads nowhere until it is clicked, and then to the web browser.
std::string KeptAddress(const std::string& value, bool picture, const std::string& serviceRoot) {
    const std::string address = AddressAsRead(value);
    if (WebOrigin origin; ParseWebOrigin(address, origin)) {
        return !picture || OfTheService(origin, serviceRoot) ? address : std::string();
    }
    if (address.size() > 1 && address[0] == '/' && address[1] != '/' && address[1] != '\\') {
        return serviceRoot + address;
    }
    if (picture && InlinePicture(address)) {
        return address;
    }
    return {};
}

// A style that can load or run nothing: no address, no script, no import,
// no escape that could hide either.
bool StyleKept(const std::string& value) {
    const std::string lower = LowerCopy(value);
    for (const char* word : {"url", "expression", "javascript", "@", "behavior", "binding", "image",
                             "\\", "<", ">", "&"}) {
        if (lower.find(word) != std::string::npos) {
            return false;
        }
    }
    return true;
}

class Sanitizer {
public:
    Sanitizer(const std::string& input, const std::string& serviceRoot)
        : m_In(input), m_Root(serviceRoot) {}

    std::string Run() {
        while (m_Pos < m_In.size()) {
            const char c = m_In[m_Pos];
            if (c == '<' && TakeMarkup()) {
                continue;
            }
            Text(c);
        }
        while (!m_Open.empty()) {
            Close();
        }
        return std::move(m_Out);
    }

private:
    struct Tag {
        std::string name;
        bool end = false;
        const ElementRule* rule = nullptr;  // when the element is kept
        // The attributes its element may carry, each name once (the first).
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    void Text(char c) {
        ++m_Pos;
        if (m_Skipping > 0) {
            return;
        }
        switch (c) {
            case '<':
                m_Out += "&lt;";
                break;
            case '>':
                m_Out += "&gt;";
                break;
            case '&':
                if (const size_t length = CharacterReferenceLength(m_In, m_Pos - 1)) {
                    m_Out.append(m_In, m_Pos - 1, length);
                    m_Pos += length - 1;
                } else {
                    m_Out += "&amp;";
                }
                break;
            case '\0':
                break;
            default:
                m_Out += c;
        }
    }

    // A tag, comment or declaration at m_Pos; false when the "<" is text.
    bool TakeMarkup() {
        const size_t next = m_Pos + 1;
        if (next >= m_In.size()) {
            return false;
        }
        const char c = m_In[next];
        if (c == '!' || c == '?') {
            SkipDeclaration(next + 1);
            return true;
        }
        const bool end = c == '/';
        const size_t nameStart = end ? next + 1 : next;
        if (nameStart >= m_In.size() || !IsAsciiLetter(m_In[nameStart])) {
            if (end) {
                SkipPast('>', nameStart);  // "</ >", "</1>": a comment to the browser
                return true;
            }
            return false;
        }
        Handle(ReadTag(nameStart, end));
        return true;
    }

    void SkipDeclaration(size_t from) {
        if (m_In.compare(from, 2, "--") == 0) {
            const size_t close = m_In.find("-->", from + 2);
            m_Pos = close == std::string::npos ? m_In.size() : close + 3;
            return;
        }
        SkipPast('>', from);
    }

    void SkipPast(char c, size_t from) {
        const size_t found = m_In.find(c, from);
        m_Pos = found == std::string::npos ? m_In.size() : found + 1;
    }

    Tag ReadTag(size_t at, bool end) {
        Tag tag;
        tag.end = end;
        size_t i = at;
        while (i < m_In.size() && !IsTagBreak(m_In[i])) {
            tag.name += AsciiLower(m_In[i++]);
        }
        tag.rule = KeptRule(tag.name);
        for (size_t read = 0;; ++read) {
            while (i < m_In.size() && (IsHtmlSpace(m_In[i]) || m_In[i] == '/')) {
                ++i;
            }
            if (i >= m_In.size() || m_In[i] == '>') {
                break;
            }
            std::string name(1, AsciiLower(m_In[i++]));
            while (i < m_In.size() && !IsTagBreak(m_In[i]) && m_In[i] != '=') {
                name += AsciiLower(m_In[i++]);
            }
            while (i < m_In.size() && IsHtmlSpace(m_In[i])) {
                ++i;
            }
            std::string_view value;
            if (i < m_In.size() && m_In[i] == '=') {
                ++i;
                while (i < m_In.size() && IsHtmlSpace(m_In[i])) {
                    ++i;
                }
                i = ReadValue(i, value);
            }
            if (read < kMaxTagAttributes) {
                KeepAttribute(tag, std::move(name), value);
            }
        }
        m_Pos = i < m_In.size() ? i + 1 : m_In.size();
        return tag;
    }

    size_t ReadValue(size_t i, std::string_view& value) {
        const std::string_view in(m_In);
        if (i < in.size() && (in[i] == '"' || in[i] == '\'')) {
            const size_t close = in.find(in[i], i + 1);
            const size_t end = close == std::string::npos ? in.size() : close;
            value = in.substr(i + 1, end - i - 1);
            return end == in.size() ? end : end + 1;
        }
        const size_t start = i;
        while (i < in.size() && !IsHtmlSpace(in[i]) && in[i] != '>') {
            ++i;
        }
        value = in.substr(start, i - start);
        return i;
    }

    // Only what the element may carry is kept, so the names a tag keeps are
    // a dozen at most and looking one up costs a constant.
    static void KeepAttribute(Tag& tag, std::string name, std::string_view value) {
        if (tag.end || !tag.rule || !AttributeAllowed(*tag.rule, name)) {
            return;
        }
        const bool seen = std::any_of(tag.attributes.begin(), tag.attributes.end(),
                                      [&name](const auto& a) { return a.first == name; });
        if (seen) {
            return;
        }
        // Checked as it will be written: without the NULs that writing
        // leaves out.
        std::string decoded = DecodeCharacterReferences(std::string(value));
        decoded.erase(std::remove(decoded.begin(), decoded.end(), '\0'), decoded.end());
        tag.attributes.emplace_back(std::move(name), std::move(decoded));
    }

    void Handle(const Tag& tag) {
        if (Listed(kRawText, tag.name)) {
            if (!tag.end) {
                SkipRawText(tag.name);
            }
            return;
        }
        if (Listed(kDroppedWhole, tag.name)) {
            Drop(tag);
            return;
        }
        if (m_Skipping > 0) {
            return;
        }
        if (tag.rule) {
            tag.end ? End(*tag.rule) : Start(*tag.rule, tag);
        }
    }

    // Up to "</name" (any case) and the rest of that tag; to the end when
    // there is none. "plaintext" has no end.
    void SkipRawText(const std::string& name) {
        if (name == "plaintext") {
            m_Pos = m_In.size();
            return;
        }
        for (size_t at = m_Pos; (at = m_In.find("</", at)) != std::string::npos; at += 2) {
            const size_t after = at + 2 + name.size();
            if (StartsWithNoCase(std::string_view(m_In).substr(at + 2), name) &&
                (after >= m_In.size() || IsTagBreak(m_In[after]))) {
                SkipPast('>', after);
                return;
            }
        }
        m_Pos = m_In.size();
    }

    // Everything inside is left out, nested elements of the same name
    // counted.
    void Drop(const Tag& tag) {
        if (m_Skipping == 0) {
            if (tag.end) {
                return;
            }
            m_SkipName = tag.name;
        }
        if (tag.name != m_SkipName) {
            return;
        }
        m_Skipping += tag.end ? -1 : 1;
    }

    void Start(const ElementRule& rule, const Tag& tag) {
        if (!rule.isVoid && m_Open.size() >= kMaxOpenElements) {
            return;  // too deep: its content stays, in the element around it
        }
        std::string attributes;
        bool hasSource = false;
        for (const auto& [name, value] : tag.attributes) {
            std::string kept = value;
            if (name == "href" || name == "src") {
                kept = KeptAddress(value, name == "src", m_Root);
                if (kept.empty()) {
                    continue;
                }
                hasSource = hasSource || name == "src";
            } else if (name == "style" && !StyleKept(value)) {
                continue;
            }
            attributes += " " + name + "=\"" + EscapeAttribute(kept) + "\"";
        }
        if (tag.name == "img" && !hasSource) {
            return;  // a picture from nowhere the page may load
        }
        m_Out += "<" + tag.name + attributes + ">";
        if (!rule.isVoid) {
            m_Open.push_back(&rule);
            ++OpenCount(rule);
        }
    }

    // Closes the element and what opened inside it; an end tag of nothing
    // open here (the page's own elements included) is left out.
    void End(const ElementRule& rule) {
        if (OpenCount(rule) == 0) {
            return;  // told at once, however many elements are open
        }
        const auto open = std::find(m_Open.rbegin(), m_Open.rend(), &rule);
        if (open == m_Open.rend()) {
            return;
        }
        const size_t count = static_cast<size_t>(open - m_Open.rbegin()) + 1;
        for (size_t i = 0; i < count; ++i) {
            Close();
        }
    }

    void Close() {
        m_Out += "</";
        m_Out += m_Open.back()->name;
        m_Out += ">";
        --OpenCount(*m_Open.back());
        m_Open.pop_back();
    }

    const std::string& m_In;
    const std::string& m_Root;
    size_t m_Pos = 0;
    std::string m_Out;
    std::size_t& OpenCount(const ElementRule& rule) {
        return m_OpenCounts[static_cast<std::size_t>(&rule - kKept)];
    }

    std::vector<const ElementRule*> m_Open;                    // at most kMaxOpenElements
    std::array<std::size_t, std::size(kKept)> m_OpenCounts{};  // of each element in m_Open
    std::string m_SkipName;
    int m_Skipping = 0;
};

}  // namespace

std::string SanitizeServiceHtml(const std::string& fragment, const std::string& serviceRoot) {
    if (fragment.size() <= kMaxServiceHtmlBytes) {
        return Sanitizer(fragment, serviceRoot).Run();
    }
    // Cut before a whole character (of UTF-8: at most three bytes back).
    size_t end = kMaxServiceHtmlBytes;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(fragment[end]) & 0xC0) == 0x80;
         ++back) {
        --end;
    }
    return Sanitizer(fragment.substr(0, end), serviceRoot).Run();
}

}  // namespace mirel
