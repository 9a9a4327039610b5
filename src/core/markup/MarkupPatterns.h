#pragma once

#include <QStringView>

namespace lumidex {

// The markup's recognition rules, written as the ECMAScript patterns they
// implement. The scanner below matches them by hand (the parser runs on every
// keystroke); these texts name them in parse errors and documentation.
struct ListText {
    static constexpr QStringView pattern = u"(\\n+|^)\\s*\\* ";
};
struct BoldItalicText {
    static constexpr QStringView pattern = u"\\*\\*\\*(.+?)\\*\\*\\*";
};
struct BoldText {
    static constexpr QStringView pattern = u"\\*\\*(.+?)\\*\\*";
};
struct ItalicText {
    static constexpr QStringView pattern = u"\\*(.+?)\\*";
};
struct ReferenceText {
    static constexpr QStringView pattern = u"\\[\\[.*?\\]\\]";
};
namespace markup_patterns {
inline constexpr QStringView latex = u"\\$\\$.*?\\$\\$"; // dotAll
inline constexpr QStringView textRun = u"[^* \\[\\]\\n\\$]+";
inline constexpr QStringView boldMarker = u"\\*\\*";
inline constexpr QStringView italicMarker = u"\\*";
} // namespace markup_patterns

// ECMAScript line terminators: what "." does not match.
constexpr bool isLineTerminator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// ECMAScript "\s": white space and line terminators.
constexpr bool isEcmaSpace(char16_t c) {
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0xA0)
        return false;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Anchored matching of the markup patterns over one source. Each match function
// takes a position and returns the end of the match starting exactly there, or
// -1. Results are identical to ECMAScript matching of the patterns, including
// the lazy quantifiers (the closing marker is the first one after the content's
// first unit) and "^" matching only at offset 0.
//
// Closing-marker and line-terminator searches remember their last answer, so a
// line full of unclosed openers costs linear rather than quadratic time.
class PatternScanner {
public:
    explicit PatternScanner(QStringView source);

    int size() const { return m_size; }
    char16_t at(int i) const { return m_data[i]; }

    int matchList(int pos) const;
    int matchBoldItalic(int pos) const;
    int matchBold(int pos) const;
    int matchItalic(int pos) const;
    int matchReference(int pos) const;
    int matchLatex(int pos) const; // dotAll: may span lines

    // True when [from, to) neither begins nor ends with a blank (U+0020).
    bool isUnpadded(int from, int to) const {
        return m_data[from] != u' ' && m_data[to - 1] != u' ';
    }

private:
    struct Memo {
        int from = -1;
        int found = 0;
    };
    static bool remembers(const Memo& memo, int from);
    // First offset >= from where `count` copies of `c` begin; the size when none.
    int nextRun(Memo& memo, int from, char16_t c, int count) const;
    int nextLineTerminator(int from) const;
    bool hasRun(int pos, char16_t c, int count) const;
    // A marker-delimited element within one line: opener of `openLen` copies of
    // `marker`, at least `minContent` units, closer of `closeLen` copies.
    int matchDelimited(int pos, Memo& closer, char16_t open, int openLen, char16_t close,
                       int closeLen, int minContent, bool dotAll) const;

    const char16_t* m_data;
    int m_size;
    mutable Memo m_oneStar;
    mutable Memo m_twoStars;
    mutable Memo m_threeStars;
    mutable Memo m_closeBrackets;
    mutable Memo m_dollars;
    mutable Memo m_lineTerminator;
};

} // namespace lumidex
