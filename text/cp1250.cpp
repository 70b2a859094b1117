/*
 * Decodes Windows-1250 bytes, up to the first zero byte, into a QString. Pure ASCII is copied
 * directly; any other text goes through a single iconv descriptor that later calls share.
 */
#include "text/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace korvalin {

namespace {

// Opened on first use only: plain ASCII texts (all the instructions) never need it.
class Converter {
public:
    // Naming the byte order keeps iconv from writing a byte order mark into the output.
    Converter() : m_cd(iconv_open("UTF-16LE", "CP1250")) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    QString convert(std::string_view bytes)
    {
        QString out;
        out.reserve(qsizetype(bytes.size()));
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        // Returns the shared descriptor to its initial state, whatever the previous text left.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char16_t buffer[256];
        // A full buffer gives E2BIG and another round: 300 bytes without undefined codes come out
        // as 256 characters, then 44.
        while (inLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(buffer);
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof buffer - outLeft) / 2));
            if (rc == size_t(-1) && errno == EILSEQ) {
                // The five codes Windows-1250 leaves undefined become the control
                // character of the same number, as Windows itself maps them.
                out.append(QChar(static_cast<unsigned char>(*in)));
                // iconv stops on the rejected byte without consuming it, so the loop must step
                // over it to advance.
                ++in;
                --inLeft;
            } else if (rc == size_t(-1) && errno != E2BIG) {
                break;
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

QString fromWindows1250(std::string_view bytes)
{
    // Without a zero byte, find gives npos, which min turns into the full size.
    bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    static Converter converter;
    return converter.convert(bytes);
}

} // namespace korvalin
