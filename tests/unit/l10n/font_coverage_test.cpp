// Every text the program can show in any language must have a glyph in the fonts it draws with.

#include "catalog_keys.h"

#include "l10n/app_localizations.h"
#include "l10n/language_fonts.h"
#include "l10n/language_names.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QProcess>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace qb;
using qbtest::kCatalogKeys;

namespace {

QList<QGlyphRun> layOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(100000);
    }
    layout.endLayout();
    return layout.glyphRuns();
}

bool hasMissingGlyph(const QString& text, const QFont& font) {
    for (const QGlyphRun& run : layOut(text, font)) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return true;
        }
    }
    return false;
}

// The characters (grapheme clusters) of a text that have no glyph, each as "X (U+....)".
QStringList missingCharacters(const QString& text, const QFont& font) {
    QStringList missing;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        if (hasMissingGlyph(cluster, font)) {
            QStringList codes;
            for (char32_t c : cluster.toUcs4())
                codes.append(
                    QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper());
            missing.append(cluster + QStringLiteral(" (") + codes.join(u' ') + u')');
        }
        start = end;
    }
    return missing;
}

// Families of the runs that draw the given characters.
QStringList familiesDrawing(const QString& text, const QFont& font) {
    QStringList families;
    for (const QGlyphRun& run : layOut(text, font)) {
        const QString family = run.rawFont().familyName();
        if (!families.contains(family))
            families.append(family);
    }
    return families;
}

struct Shown {
    QString where;
    QString text;
};

// Every catalog text of a language, and the names of every language as the lists show them.
QList<Shown> textsOf(const QString& code) {
    QList<Shown> texts;
    const std::unique_ptr<S> catalog = lookupS(code);
    for (const auto& key : kCatalogKeys)
        texts.append({code + u'.' + QLatin1String(key.name), key.text(*catalog)});
    return texts;
}

} // namespace

TEST(Fonts, ScriptAndEmojiFontsAreInstalled) {
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    ASSERT_TRUE(fcList.waitForFinished(30000)) << "fc-list did not run";
    const QString families = QString::fromUtf8(fcList.readAllStandardOutput());
    for (const char* family :
         {"Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans CJK", "Noto Color Emoji"}) {
        EXPECT_TRUE(families.contains(QLatin1String(family)))
            << family << " is not installed: run tools/install-deps.sh";
    }
}

// With the application font, and with the language's preferred families in front of it, every
// character of every text of every language has a glyph.
TEST(Fonts, EveryCatalogTextHasGlyphsInEveryLanguage) {
    const QFont appFont = QGuiApplication::font();
    for (const QString& code : supportedLanguageCodes()) {
        for (const QFont& font : {appFont, fontForLanguage(appFont, code)}) {
            for (const Shown& shown : textsOf(code)) {
                if (!hasMissingGlyph(shown.text, font))
                    continue;
                ADD_FAILURE() << qPrintable(shown.where) << " in font "
                              << qPrintable(font.families().join(u',')) << ": no glyph for "
                              << qPrintable(missingCharacters(shown.text, font).join(u", "));
            }
        }
    }
}

TEST(Fonts, LanguageNamesAndFlagsHaveGlyphs) {
    const QFont appFont = QGuiApplication::font();
    const QFont flagFont = emojiFont(appFont);
    QStringList codes = supportedLanguageCodes();
    codes.append(QStringLiteral("sv")); // an unknown code: white flag and the bare code
    for (const QString& code : codes) {
        for (const QString& name : {languageNativeName(code), languageEnglishName(code)}) {
            for (const QFont& font : {appFont, fontForLanguage(appFont, code)}) {
                EXPECT_FALSE(hasMissingGlyph(name, font))
                    << qPrintable(code) << " name: no glyph for "
                    << qPrintable(missingCharacters(name, font).join(u", "));
            }
        }
        for (const QFont& font : {appFont, flagFont}) {
            EXPECT_FALSE(hasMissingGlyph(languageFlag(code), font))
                << qPrintable(code) << " flag: no glyph for "
                << qPrintable(missingCharacters(languageFlag(code), font).join(u", "));
        }
    }
}

// The regional-indicator pair must join into one colour flag glyph, not two letter boxes.
TEST(Fonts, FlagsDrawAsOneColourGlyph) {
    const QFont flagFont = emojiFont(QGuiApplication::font());
    for (const QString& code : supportedLanguageCodes()) {
        const QList<QGlyphRun> runs = layOut(languageFlag(code), flagFont);
        ASSERT_EQ(runs.size(), 1) << qPrintable(code);
        EXPECT_EQ(runs[0].glyphIndexes().size(), 1) << qPrintable(code);
        EXPECT_EQ(runs[0].rawFont().familyName(), "Noto Color Emoji") << qPrintable(code);
    }
    EXPECT_TRUE(familiesDrawing(languageFlag("sv"), flagFont).contains("Noto Color Emoji"));
}

// The preferred families actually draw their script rather than a generic fallback face.
TEST(Fonts, PreferredFamiliesDrawTheirScript) {
    const QFont appFont = QGuiApplication::font();
    struct Case {
        const char* code;
        const char* sample; // script only, no Latin letters or digits
        const char* family;
    };
    const Case cases[] = {
        {"ar", "الإعدادات", "Noto Sans Arabic"}, {"hi", "सेटिंग्स", "Noto Sans Devanagari"},
        {"ja", "設定", "Noto Sans CJK JP"},      {"ko", "설정", "Noto Sans CJK KR"},
        {"zh", "设置", "Noto Sans CJK SC"},
    };
    for (const auto& c : cases) {
        const QFont font = fontForLanguage(appFont, c.code);
        EXPECT_EQ(familiesDrawing(QString::fromUtf8(c.sample), font),
                  QStringList{QLatin1String(c.family)})
            << c.code;
    }
    // Latin text in those languages keeps the application font.
    const QFont arabic = fontForLanguage(appFont, "ar");
    EXPECT_FALSE(familiesDrawing("Quibora", arabic).contains("Noto Sans Arabic"));
    EXPECT_TRUE(preferredFontFamilies("de").isEmpty());
    EXPECT_EQ(fontForLanguage(appFont, "de"), appFont);
}
