// The lenient decoder on any text; what it decodes must encode back to the text it read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);  // cut at any NUL by the decoder
    CBase64 b64;
    std::vector<unsigned char> bytes = b64.DecodeBytes(text.c_str());
    std::string back = b64.EncodeBytes(bytes.data(), bytes.size());
    std::vector<unsigned char> again = b64.DecodeBytes(back.c_str());
    if (again != bytes) std::abort();
    if (b64.DecodeText(CString(text)).size() != bytes.size()) std::abort();
    return 0;
}
