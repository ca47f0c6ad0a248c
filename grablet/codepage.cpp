#include "grablet/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <vector>

namespace grablet {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    bool Convert(const std::string& input, std::string* output) {
        if (!valid()) {
            return false;
        }
        // Any GBK character takes at most four bytes in UTF-8 or UTF-16.
        std::vector<char> buffer(input.size() * 2 + 4);
        char* in = const_cast<char*>(input.data());
        size_t in_left = input.size();
        char* out = buffer.data();
        size_t out_left = buffer.size();
        if (iconv(handle_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) ||
            iconv(handle_, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1)) {
            return false;
        }
        output->assign(buffer.data(), buffer.size() - out_left);
        return true;
    }

private:
    iconv_t handle_;
};

}  // namespace

bool GbkToUtf8(const std::string& gbk, std::string* utf8) {
    Converter converter("UTF-8", "GBK");
    return converter.Convert(gbk, utf8);
}

bool GbkPairToUtf16(unsigned char lead, unsigned char trail, char16_t* unit) {
    Converter converter("UTF-16LE", "GBK");
    std::string out;
    const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
    if (!converter.Convert(std::string(pair, 2), &out) || out.size() != 2) {
        return false;
    }
    *unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                  (static_cast<unsigned char>(out[1]) << 8));
    return true;
}

}  // namespace grablet
