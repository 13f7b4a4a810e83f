// The compact keys behind the record grid's sort: collation keys that order texts as the
// collator does, and the text ranking by keys and by comparisons giving one order.

#include <QCollator>
#include <QLocale>
#include <QTest>
#include <string>
#include <vector>

#include "app/CollationKeys.h"
#include "app/SortKeys.h"

namespace {

// Texts where case, accents, digits, punctuation and blanks meet.
const std::vector<QString>& TrickyTexts()
{
    // Built once on first call and read by position: the ranking test picks entry (line * 5) % 28,
    // so reordering or adding entries changes which lines hold which text.
    static const std::vector<QString> texts = {
        QStringLiteral("Smith"),    QStringLiteral("SMITH"),   QStringLiteral("smith "),  QStringLiteral("Smyth"),
        QStringLiteral("item 9"),   QStringLiteral("Item 10"), QStringLiteral("item 09"), QStringLiteral("item9"),
        QStringLiteral("2"),        QStringLiteral("10"),      QStringLiteral("-3"),      QStringLiteral("1.5"),
        QStringLiteral("M\u00FCller"), QStringLiteral("Muller"), QStringLiteral("MUELLER"), QStringLiteral("\u00E9t\u00E9"),
        QStringLiteral("ete"),      QStringLiteral("Zebra"),   QStringLiteral("apple"),   QStringLiteral("_x"),
        QStringLiteral("(x)"),      QStringLiteral(" "),       QStringLiteral("\u65E5\u672C"), QStringLiteral("O'Brien"),
        QStringLiteral("Gro\u00DF"), QStringLiteral("GROSS"),  QStringLiteral("a\u0308"),  QStringLiteral("\u00E4"),
    };
    return texts;
}

// The keys under test must order texts exactly as this collator does: case is ignored and, with
// numeric mode, runs of digits compare by value, so "2" sorts before "10".
QCollator GridCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

int Sign(int value)
{
    // Gives -1, 0 or 1, because only the sign of std::string::compare and QCollator::compare has
    // meaning, not its size.
    return (value > 0) - (value < 0);
}

}  // namespace

class TestSortKeys : public QObject {
    Q_OBJECT
private slots:
    // Each row runs the key check under another locale, so the keys have to follow that locale's
    // collation and not a single fixed one.
    void keysOrderAsTheCollatorCompares_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
    }

    void keysOrderAsTheCollatorCompares()
    {
        QFETCH(QLocale, locale);
        const QCollator collator = GridCollator(locale);
        CCollationKeys keys(locale);
        // Append is only called once the key builder reports it is usable.
        QVERIFY(keys.Valid());
        std::vector<std::string> made;
        for (const QString& text : TrickyTexts()) {
            // The key is written into the fresh empty string at the back, so made[i] belongs to
            // TrickyTexts()[i].
            made.emplace_back();
            // The length is in UTF-16 code units, which is what QString::size counts.
            keys.Append(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())),
                        made.back());
        }
        // Every ordered pair, a == b included, is checked (28 × 28 = 784), so byte comparison of
        // keys agrees with the collator in sign both ways round.
        for (size_t a = 0; a < made.size(); ++a)
            for (size_t b = 0; b < made.size(); ++b)
                QVERIFY2(Sign(made[a].compare(made[b])) == Sign(collator.compare(TrickyTexts()[a], TrickyTexts()[b])),
                         qPrintable(TrickyTexts()[a] + QStringLiteral(" / ") + TrickyTexts()[b]));
    }

    void rankingByKeysAndByComparisonAgree()
    {
        // Each text three times over, so that equal texts and texts that collate equal meet.
        const QLocale locale(QLocale::English);
        const QCollator collator = GridCollator(locale);
        const std::vector<QString>& texts = TrickyTexts();
        const size_t lines = 3 * texts.size();
        for (const bool descending : {false, true}) {
            CTextKeys byKeys(lines);
            CTextKeys byComparison(lines);
            for (size_t line = 0; line < lines; ++line) {
                const std::string text = texts[(line * 5) % texts.size()].toStdString();
                byKeys.Add(static_cast<uint32_t>(line), text);
                byComparison.Add(static_cast<uint32_t>(line), text);
            }
            QCOMPARE(byKeys.DistinctCount(), texts.size());
            CCollationKeys keys(locale);
            // Sorting with a key builder and with nullptr must give the same line order, ties
            // included.
            const std::vector<uint32_t> order = byKeys.Sorted(collator, &keys, descending);
            QCOMPARE(order, byComparison.Sorted(collator, nullptr, descending));
            QCOMPARE(order.size(), lines);
            // Neighbours in collation order, equal ones in stored order.
            for (size_t i = 1; i < order.size(); ++i) {
                const QString& before = texts[(order[i - 1] * 5) % texts.size()];
                const QString& after = texts[(order[i] * 5) % texts.size()];
                const int compared = collator.compare(before, after) * (descending ? -1 : 1);
                QVERIFY(compared < 0 || (compared == 0 && order[i - 1] < order[i]));
            }
        }
    }
};

QTEST_MAIN(TestSortKeys)
#include "test_sort_keys.moc"
