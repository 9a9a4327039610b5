/*
 * Generates a synthetic card collection whose sizes, titles, tags, parent links, references and
 * inline markup follow fixed distribution tables, and measures any card list with the same
 * figures. `generate` works in passes. It first draws one content size per card, stratified over
 * quantiles. It then gives each card a title and timestamps. Next, for each card it draws tags,
 * parents from earlier cards, references, markup inserts, and a body sized to fill the bytes left
 * over. Finally it attaches the children and backlinks gathered on the way. All randomness comes
 * from `m_random`, which the constructor seeds and also uses for the vocabulary and tags, so the
 * same seed and the same call order repeat the same collection.
 */
#include "CorpusGenerator.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lumidex::bench {

namespace {

// One point of a quantile table: `at` is the cumulative share of cards and `value` the size or
// length at that share.
struct Knot {
    double at;
    double value;
};

// Content bytes by quantile below the 99th percentile, interpolated on a log
// scale between the measured percentiles.
constexpr std::array<Knot, 7> kContentBytes{
    {{0.00, 8}, {0.10, 55}, {0.25, 90}, {0.50, 169}, {0.75, 415}, {0.90, 1142}, {0.99, 11261}}};
// Above it a Pareto tail; its exponent makes 100,000 cards total about 80 MB.
constexpr double kTailExponent = 2.8;
// The 626 KiB cap, 641,024 bytes; `contentSizes` always gives exactly one card this size.
constexpr qsizetype kLargestCardBytes = 626 * 1024;

// Title length in characters by quantile, interpolated linearly.
constexpr std::array<Knot, 8> kTitleLength{
    {{0.00, 3}, {0.10, 5}, {0.25, 7}, {0.50, 10}, {0.75, 17}, {0.90, 28}, {0.99, 60}, {1.00, 68}}};

// Enough words that a Zipf tail leaves some in under 0.1 % of 100,000 cards,
// as real text does; with a few thousand even the rarest is in hundreds.
constexpr qsizetype kVocabulary = 40000;

// The chance that a card is Chinese, drawn per card in `generate`.
constexpr double kChineseShare = 0.066;
// Number of distinct tag names; tags are drawn from these by Zipf rank.
constexpr int kDistinctTags = 300;
// Tags per card 0…7: mean 1.7.
constexpr std::array<double, 8> kTagCounts{0.22, 0.31, 0.22, 0.13, 0.07, 0.03, 0.015, 0.005};
// Parents per card 0…3: mean 0.31.
constexpr std::array<double, 4> kParentCounts{0.75, 0.20, 0.04, 0.01};
// 47 % of the cards reference others, 2.9 on average (geometric): 1.36 per card.
constexpr double kReferencingShare = 0.47;
// The chance of drawing one more reference after each one drawn. A geometric count has mean 1 / (1
// − p) = 2.9, and 0.47 × 2.9 ≈ 1.36 references per card.
constexpr double kMoreReferences = 1.0 - 1.0 / 2.9;
// Bold, italic, list and formula inserts are each drawn independently per card in `markup`.
constexpr double kBoldShare = 0.11;
constexpr double kItalicShare = 0.26;
constexpr double kListShare = 0.01;
constexpr double kFormulaShare = 0.002;

// Finds the first knot at or above u and interpolates between it and the knot before it. t is
// clamped, so u below the first knot gives the first value, and the last segment takes any u
// beyond the table. For example, u = 0.375 in the content table lies halfway between 90 and 169,
// which gives √(90 × 169) ≈ 123 on the log scale; in the title table it gives 8.5, between 7 and
// 10.
template <std::size_t N>
double interpolate(const std::array<Knot, N>& knots, double u, bool logScale) {
    for (std::size_t i = 1; i < N; ++i) {
        if (u <= knots[i].at || i == N - 1) {
            const Knot& a = knots[i - 1];
            const Knot& b = knots[i];
            const double t = std::clamp((u - a.at) / (b.at - a.at), 0.0, 1.0);
            if (logScale)
                return std::exp(std::log(a.value) + t * (std::log(b.value) - std::log(a.value)));
            return a.value + t * (b.value - a.value);
        }
    }
    // Reached only by a table with a single knot.
    return knots[N - 1].value;
}

// Up to the 99th percentile the table is interpolated on a log scale; above it a Pareto tail
// applies: bytes = 11261 × (1 − v)^(−1/2.8). For example, u = 0.995 gives v = 0.5 and about 14,400
// bytes. The result is capped at `kLargestCardBytes`.
qsizetype contentBytesAt(double u) {
    const double tailStart = kContentBytes.back().at;
    if (u <= tailStart)
        return qsizetype(interpolate(kContentBytes, u, true));
    const double v = (u - tailStart) / (1.0 - tailStart);
    const double bytes = kContentBytes.back().value * std::pow(1.0 - v, -1.0 / kTailExponent);
    return qMin(qsizetype(bytes), kLargestCardBytes);
}

// Subtracts each share from a roll in [0, 1) and returns the first index where it goes negative;
// with the tag shares, a roll of 0.6 leaves 0.38, then 0.07, then −0.15, giving 2 tags. A rounding
// remainder falls to the last index.
template <std::size_t N>
int pickCount(QRandomGenerator& random, const std::array<double, N>& shares) {
    double roll = random.generateDouble();
    for (std::size_t i = 0; i < N; ++i) {
        roll -= shares[i];
        if (roll < 0)
            return int(i);
    }
    return int(N - 1);
}

// True with probability `share`.
bool chance(QRandomGenerator& random, double share) {
    return random.generateDouble() < share;
}

// UTF-8 length of one UTF-16 unit: 1 below 0x80, 2 below 0x800, otherwise 3.
qsizetype utf8Size(QChar c) {
    return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
}

// Only ASCII letters count, so `splice` never splits an English word but may place an insert
// between any two Chinese characters.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A link carries only the id and title of its target, not its content or links.
MetaCard linkTo(const MetaCard& card) {
    return MetaCard({.id = card.id(), .title = card.title()});
}

} // namespace

// Cumulative harmonic sums: rank r has weight 1 / (r + 1), so rank 0 is the most likely.
CorpusGenerator::ZipfIndex::ZipfIndex(qsizetype size) {
    m_cumulative.reserve(std::size_t(size));
    double sum = 0;
    for (qsizetype rank = 0; rank < size; ++rank) {
        sum += 1.0 / double(rank + 1);
        m_cumulative.push_back(sum);
    }
}

// A uniform roll over the total weight, located by the first cumulative sum above it. With three
// ranks the sums are 1, 1.5 and 1.83, so a roll of 1.2 picks rank 1. The clamp keeps the index
// inside the table.
qsizetype CorpusGenerator::ZipfIndex::pick(QRandomGenerator& random) const {
    const double roll = random.generateDouble() * m_cumulative.back();
    const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), roll);
    return qMin(qsizetype(it - m_cumulative.begin()), qsizetype(m_cumulative.size()) - 1);
}

// Building the vocabulary and tags draws from `m_random`, so the cards that follow depend on this
// work as well as on the seed. After the sort, the Zipf ranks favour short words, and the stable
// sort keeps the draw order among words of equal length.
CorpusGenerator::CorpusGenerator(quint32 seed)
    : m_random(seed), m_wordRank(kVocabulary), m_tagRank(kDistinctTags) {
    const char* syllables[] = {"ka",   "lo", "mi",  "ter", "san", "do",  "ri", "ven", "pa",  "qui",
                               "stor", "al", "ne",  "mor", "tha", "ux",  "be", "ly",  "gra", "pen",
                               "co",   "fu", "nis", "ob",  "ra",  "sel", "ti", "um",  "vor", "we"};
    constexpr int kSyllables = int(std::size(syllables));
    // A word of 1 to maxParts syllables chosen from the thirty.
    auto makeWord = [&](int maxParts) {
        QString word;
        const int parts = 1 + int(m_random.bounded(maxParts));
        for (int i = 0; i < parts; ++i)
            word += QLatin1String(syllables[m_random.bounded(kSyllables)]);
        return word;
    };
    QSet<QString> seen;
    // Duplicates are drawn again. There are 810,000 four-syllable strings alone, so 40,000
    // distinct words are always reachable.
    while (m_words.size() < kVocabulary) {
        const QString word = makeWord(4);
        if (!seen.contains(word)) {
            seen.insert(word);
            m_words.append(word);
        }
    }
    // Frequent words are short, as in natural language.
    std::stable_sort(m_words.begin(), m_words.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });

    // Common characters of written Chinese.
    m_hanzi =
        QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可"
                       "主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家"
                       "电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合"
                       "还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明"
                       "看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想"
                       "已通并提直题程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流"
                       "路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先"
                       "回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世");
    // Twelve two-character words, used in Chinese titles, bodies and tags.
    m_chineseWords = {QStringLiteral("内存"), QStringLiteral("文件"), QStringLiteral("进程"),
                      QStringLiteral("线程"), QStringLiteral("函数"), QStringLiteral("变量"),
                      QStringLiteral("指针"), QStringLiteral("数组"), QStringLiteral("网络"),
                      QStringLiteral("系统"), QStringLiteral("命令"), QStringLiteral("参数")};

    // Tag slots 14, 29, 44 and so on get a Chinese word plus one character; the others get 1 to 3
    // syllables. A duplicate is drawn again for the same slot, so the pattern holds.
    QSet<QString> tags;
    while (m_tagNames.size() < kDistinctTags) {
        // A few tags are Chinese, like the cards.
        const QString tag = m_tagNames.size() % 15 == 14
                                ? m_chineseWords.at(m_random.bounded(int(m_chineseWords.size()))) +
                                      m_hanzi.at(m_random.bounded(int(m_hanzi.size())))
                                : makeWord(3);
        if (!tags.contains(tag)) {
            tags.insert(tag);
            m_tagNames.append(tag);
        }
    }
}

// 21 characters, each from the 64-symbol alphabet; `bounded(64)` never reaches the string's
// terminator. Ids come from the seeded generator, and no check for repeats is made.
QString CorpusGenerator::newId() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    QString id(21, Qt::Uninitialized);
    for (QChar& c : id)
        c = QLatin1Char(kAlphabet[m_random.bounded(64)]);
    return id;
}

// Chinese titles add two-character words or single characters until they reach the length, then
// cut to exactly that many characters.
QString CorpusGenerator::title(bool chinese, int length) {
    QString text;
    if (chinese) {
        const int count = length;
        while (text.size() < count) {
            text += m_random.bounded(3) == 0
                        ? m_chineseWords.at(m_random.bounded(int(m_chineseWords.size())))
                        : QString(m_hanzi.at(m_random.bounded(int(m_hanzi.size()))));
        }
        text.truncate(count);
        return text;
    }
    // Short titles are often abbreviations.
    if (length <= 5 && m_random.bounded(2) == 0) {
        for (int i = 0; i < length; ++i)
            text += QChar(u'A' + m_random.bounded(26));
        return text;
    }
    // English titles join words with blanks up to the length and then cut. For example, length 7
    // with "kalo" and "miter" gives "kalo mi", and then "Kalo mi". The table's minimum of 3 keeps
    // the title non-empty.
    while (text.size() < length) {
        if (!text.isEmpty())
            text += u' ';
        text += m_words.at(m_random.bounded(int(m_words.size())));
    }
    text.truncate(length);
    // A cut right after a blank keeps the length with one more letter.
    if (text.back() == u' ')
        text.back() = QChar(u'a' + m_random.bounded(26));
    text[0] = text[0].toUpper();
    return text;
}

// Adds separator-plus-token pairs until the UTF-8 size reaches `bytes`. Lines break after 25 to
// 104 bytes, and 10 % of the breaks leave a blank line. Chinese text runs on without blanks, and a
// blank is added only after an ASCII character.
QString CorpusGenerator::body(bool chinese, qsizetype bytes) {
    QString text;
    // Chinese characters take three UTF-8 bytes each, so about a third as many units are reserved.
    text.reserve(chinese ? bytes / 3 + 16 : bytes + 16);
    qsizetype size = 0;
    qsizetype lineBytes = 0;
    qsizetype lineTarget = 25 + m_random.bounded(80);
    while (size < bytes) {
        QString separator;
        if (lineBytes >= lineTarget) {
            separator = chance(m_random, 0.1) ? QStringLiteral("\n\n") : QStringLiteral("\n");
            lineBytes = 0;
            lineTarget = 25 + m_random.bounded(80);
        } else if (!text.isEmpty() && (!chinese || text.back().unicode() < 0x80)) {
            separator = QStringLiteral(" ");
        }
        QString token;
        // A Chinese card opens in Chinese, whatever English it quotes later.
        if (chinese && (text.isEmpty() || !chance(m_random, 0.15))) {
            const int run = 1 + int(m_random.bounded(6));
            for (int i = 0; i < run; ++i) {
                token += m_random.bounded(4) == 0
                             ? m_chineseWords.at(m_random.bounded(int(m_chineseWords.size())))
                             : QString(m_hanzi.at(m_random.bounded(int(m_hanzi.size()))));
            }
            token += m_random.bounded(3) == 0 ? QStringLiteral("。") : QStringLiteral("，");
        } else {
            token = m_words.at(m_wordRank.pick(m_random));
        }
        // Separators are ASCII, so their length in units equals their bytes.
        qsizetype tokenBytes = separator.size();
        for (QChar c : token)
            tokenBytes += utf8Size(c);
        // The last token is added character by character while it fits. For example, with 2 bytes
        // left, " ka" yields " k" and the text ends at exactly `bytes`. A three-byte character
        // that does not fit leaves the text up to two bytes short.
        if (size + tokenBytes > bytes) {
            // Fill the rest exactly where characters allow.
            text += separator;
            size += separator.size();
            for (QChar c : token) {
                if (size + utf8Size(c) > bytes)
                    break;
                text += c;
                size += utf8Size(c);
            }
            break;
        }
        text += separator + token;
        size += tokenBytes;
        lineBytes += tokenBytes;
    }
    return text;
}

// One to three words drawn by Zipf rank and joined by blanks.
QString CorpusGenerator::markedWords() {
    QString words;
    const int count = 1 + int(m_random.bounded(3));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            words += u' ';
        words += m_words.at(m_wordRank.pick(m_random));
    }
    return words;
}

// A list adds three inserts, each an item on its own line.
QStringList CorpusGenerator::markup() {
    QStringList inserts;
    if (chance(m_random, kBoldShare))
        inserts.append(QStringLiteral("**") + markedWords() + QStringLiteral("**"));
    if (chance(m_random, kItalicShare))
        inserts.append(u'*' + markedWords() + u'*');
    if (chance(m_random, kFormulaShare))
        inserts.append(QStringLiteral("$$x_{%1}^2 + y^2$$").arg(m_random.bounded(100)));
    if (chance(m_random, kListShare)) {
        for (int item = 0; item < 3; ++item)
            inserts.append(QStringLiteral("\n* ") + markedWords() + u'\n');
    }
    return inserts;
}

// Each insert position is moved forward past ASCII letters, so it lands on a blank, punctuation, a
// Chinese character or the end. The positions are then sorted, and each insert is preceded by a
// blank. For example, "ab cd" with X placed at 1 moves to 2 and becomes "ab X cd".
QString CorpusGenerator::splice(const QString& text, const QStringList& inserts) {
    // Each insert goes to a random word boundary.
    std::vector<qsizetype> at;
    for (qsizetype k = 0; k < inserts.size(); ++k) {
        qsizetype pos = below(text.size() + 1);
        while (pos < text.size() && isAsciiLetter(text.at(pos)))
            ++pos;
        at.push_back(pos);
    }
    std::sort(at.begin(), at.end());
    QString content;
    qsizetype from = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
        content += QStringView(text).sliced(from, at[k] - from);
        content += u' ' + inserts.at(qsizetype(k));
        from = at[k];
    }
    content += QStringView(text).sliced(from);
    return content;
}

// Draws one size per evenly spaced quantile, (i + 0.5) / count, which for 4 cards is 0.125, 0.375,
// 0.625 and 0.875. The last is replaced by the cap, and the swap loop then reorders the sizes so
// they do not follow card order.
std::vector<qsizetype> CorpusGenerator::contentSizes(qsizetype count) {
    // Stratified: every collection hits the percentiles, not just large ones
    // on average.
    std::vector<qsizetype> sizes(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        sizes[std::size_t(i)] = contentBytesAt((double(i) + 0.5) / double(count));
    if (count > 0)
        sizes.back() = kLargestCardBytes;
    for (qsizetype i = count - 1; i > 0; --i)
        std::swap(sizes[std::size_t(i)], sizes[std::size_t(below(i + 1))]);
    return sizes;
}

// Titles and ids come first for every card, because references may point to later cards. Children
// and backlinks are set only at the end, once all links are known.
QList<MetaCard> CorpusGenerator::generate(qsizetype count) {
    const std::vector<qsizetype> sizes = contentSizes(count);

    QList<MetaCard> cards;
    cards.reserve(count);
    std::vector<bool> chinese(static_cast<std::size_t>(count));
    // Real titles rarely repeat; a few tries keep generated ones mostly apart
    // without bending their lengths.
    QSet<QString> titles;
    titles.reserve(count);
    // Creation times step ten minutes per card plus up to 599 seconds, so they rise with the
    // index. 30 % of the cards have never been updated, and the others were updated up to 30 days
    // later.
    const QDateTime base(QDate(2019, 1, 1), QTime(8, 0));
    for (qsizetype i = 0; i < count; ++i) {
        chinese[std::size_t(i)] = chance(m_random, kChineseShare);
        const int length = int(interpolate(kTitleLength, m_random.generateDouble(), false));
        QString cardTitle;
        // Up to eight tries for an unused title; the last try is kept even if it repeats, and
        // `measureCorpus` counts such repeats.
        for (int attempt = 0; attempt < 8; ++attempt) {
            cardTitle = title(chinese[std::size_t(i)], length);
            if (!titles.contains(cardTitle))
                break;
        }
        titles.insert(cardTitle);
        const QDateTime created = base.addSecs(i * 600 + m_random.bounded(600));
        const QDateTime updated =
            chance(m_random, 0.3) ? created : created.addSecs(m_random.bounded(30 * 86400));
        cards.append(MetaCard(
            {.id = newId(), .title = cardTitle, .createdAt = created, .updatedAt = updated}));
    }

    // English cards link to English ones only, so that Chinese text stays in
    // the Chinese share of the cards.
    std::vector<qsizetype> english;
    for (qsizetype i = 0; i < count; ++i) {
        if (!chinese[std::size_t(i)])
            english.push_back(i);
    }
    std::vector<QList<MetaCard>> children(static_cast<std::size_t>(count));
    std::vector<QList<MetaCard>> backlinks(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        MetaCard& card = cards[i];
        const bool isChinese = chinese[std::size_t(i)];

        QStringList tags;
        const int tagCount = pickCount(m_random, kTagCounts);
        // Distinct tags are drawn until the count is met; at most 7 of 300 are needed, so the loop
        // ends.
        while (tags.size() < tagCount) {
            const QString& tag = m_tagNames.at(m_tagRank.pick(m_random));
            if (!tags.contains(tag))
                tags.append(tag);
        }
        card.setTags(tags);

        // Parents come from earlier cards, so the graph has no cycles.
        QList<MetaCard> parents;
        // The first card has no earlier card to take as a parent. A duplicate parent is skipped,
        // not drawn again, so a card can end with fewer parents than drawn.
        const int parentCount = i > 0 ? pickCount(m_random, kParentCounts) : 0;
        for (int p = 0; p < parentCount; ++p) {
            const qsizetype parent = below(i);
            if (std::any_of(parents.begin(), parents.end(),
                            [&](const MetaCard& c) { return c.id() == cards[parent].id(); }))
                continue;
            parents.append(linkTo(cards[parent]));
            children[std::size_t(parent)].append(linkTo(card));
        }
        card.setFrom(parents);

        QStringList inserts;
        QList<MetaCard> references;
        // At least two cards are needed so that a target can differ from this card. A Chinese
        // card, or any card when there are fewer than two English cards, may reference any card.
        if (count > 1 && chance(m_random, kReferencingShare)) {
            do {
                qsizetype target = isChinese || english.size() < 2
                                       ? below(count)
                                       : english[std::size_t(below(qsizetype(english.size())))];
                // In a do-while, continue jumps to the condition, so a self-hit still spends one
                // draw of the chance to continue.
                if (target == i)
                    continue;
                // A repeated target still adds its "[[title]]" text, up to 20 inserts, but it is
                // linked and backlinked only once.
                inserts.append(QStringLiteral("[[") + cards[target].title() + QStringLiteral("]]"));
                if (std::none_of(references.begin(), references.end(),
                                 [&](const MetaCard& c) { return c.id() == cards[target].id(); })) {
                    references.append(linkTo(cards[target]));
                    backlinks[std::size_t(target)].append(linkTo(card));
                }
            } while (inserts.size() < 20 && chance(m_random, kMoreReferences));
        }
        card.setReferences(references);
        inserts += markup();

        // Each insert costs its UTF-8 size plus the blank that `splice` puts before it.
        qsizetype insertBytes = 0;
        for (const QString& insert : std::as_const(inserts))
            insertBytes += insert.toUtf8().size() + 1;
        // Room for a few characters of its own even beside long references.
        const qsizetype bodyBytes =
            qMax<qsizetype>(isChinese ? 6 : 1, sizes[std::size_t(i)] - insertBytes);
        card.setContent(splice(body(isChinese, bodyBytes), inserts));
    }
    for (qsizetype i = 0; i < count; ++i) {
        cards[i].setTo(children[std::size_t(i)]);
        cards[i].setReferenced(backlinks[std::size_t(i)]);
    }
    return cards;
}

// An empty list returns figures with only the card count set.
CorpusFigures measureCorpus(const QList<MetaCard>& cards) {
    CorpusFigures figures;
    figures.cards = cards.size();
    if (cards.isEmpty())
        return figures;
    std::vector<qint64> sizes;
    sizes.reserve(std::size_t(cards.size()));
    QSet<QString> tags;
    QSet<QString> titles;
    qint64 tagLinks = 0;
    qint64 parents = 0;
    qint64 references = 0;
    for (const MetaCard& card : cards) {
        const QString& content = card.content();
        qint64 bytes = 0;
        bool hasChinese = false;
        for (QChar c : content) {
            bytes += utf8Size(c);
            // A card counts as Chinese when its content holds any character from 0x4E00 to 0x9FFF,
            // so titles and tags are not checked.
            hasChinese = hasChinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
        }
        sizes.push_back(bytes);
        figures.contentBytes += bytes;
        figures.chineseCards += hasChinese ? 1 : 0;
        for (const QString& tag : card.tags())
            tags.insert(tag);
        tagLinks += card.tags().size();
        parents += card.from().size();
        references += card.referenceTitles().size();
        if (titles.contains(card.title()))
            ++figures.repeatedTitles;
        else
            titles.insert(card.title());
    }
    std::sort(sizes.begin(), sizes.end());
    figures.largestContentBytes = sizes.back();
    // The upper middle size when the count is even.
    figures.medianContentBytes = sizes[sizes.size() / 2];
    figures.distinctTags = tags.size();
    const double n = double(cards.size());
    figures.tagsPerCard = double(tagLinks) / n;
    figures.parentsPerCard = double(parents) / n;
    figures.referencesPerCard = double(references) / n;
    return figures;
}

} // namespace lumidex::bench
