// Compares the hand-written parser with the literal regular-expression
// rendition used by the tests, on contents made of valid UTF-16.
#include "FuzzInput.h"

#include "support/AstDump.h"
#include "support/RegexReferenceParser.h"

#include "core/markup/TextParser.h"

#include <cstdio>
#include <cstdlib>

using namespace lumidex;

namespace {

bool isValidUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Long inputs only slow the quadratic regex rendition down.
    if (size > 512)
        return 0;
    const QString source = fuzz::contentFrom(data, size);
    if (!isValidUtf16(source))
        return 0;
    const QString actual = test::dumpChildren(*TextParser(source).parse());
    const QString expected = test::RegexReferenceParser(source).parseToDump();
    if (actual != expected) {
        std::fprintf(stderr, "parser:    %s\nreference: %s\n", actual.toUtf8().constData(),
                     expected.toUtf8().constData());
        std::abort();
    }
    return 0;
}
