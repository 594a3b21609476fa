#include "app/model/DateStyles.h"

#include <QDateTime>

#include <vector>

namespace harkwell::DateStyles {
namespace {

// One piece of a Qt date-time pattern: a run of one field letter ("MMMM"), or
// literal text as written in the pattern (quotes included).
struct Piece {
    bool field = false;
    QChar letter;
    int count = 0;
    QString raw;
};

bool isFieldLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::vector<Piece> split(const QString& pattern) {
    std::vector<Piece> pieces;
    auto literal = [&]() -> Piece& {
        if (pieces.empty() || pieces.back().field) pieces.push_back(Piece{});
        return pieces.back();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // A quoted run ('' inside it, or alone, is one quote).
            qsizetype end = i + 1;
            while (end < pattern.size()) {
                if (pattern[end] == u'\'') {
                    if (end + 1 < pattern.size() && pattern[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, pattern.size());
            literal().raw += pattern.mid(i, end - i);
            i = end;
        } else if (isFieldLetter(c)) {
            qsizetype end = i;
            while (end < pattern.size() && pattern[end] == c) ++end;
            pieces.push_back(Piece{true, c, static_cast<int>(end - i), pattern.mid(i, end - i)});
            i = end;
        } else {
            literal().raw += c;
            ++i;
        }
    }
    return pieces;
}

QString join(const std::vector<Piece>& pieces) {
    QString pattern;
    for (const Piece& piece : pieces) pattern += piece.field ? QString(piece.count, piece.letter) : piece.raw;
    return pattern;
}

// Blanks and list commas that separate a dropped field from its neighbour.
bool isSeparator(QChar c) { return c.isSpace() || c == u',' || c == u'\u060C' || c == u'\u3001'; }

qsizetype find(const std::vector<Piece>& pieces, QChar letter, int minimumCount = 1) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].field && pieces[i].letter == letter && pieces[i].count >= minimumCount)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// Removes a field together with the one separator character before it
// (":" before seconds), when that literal is exactly one non-letter.
void dropFieldWithSeparator(std::vector<Piece>& pieces, qsizetype at) {
    pieces.erase(pieces.begin() + at);
    if (at > 0 && !pieces[at - 1].field && pieces[at - 1].raw.size() == 1) pieces.erase(pieces.begin() + at - 1);
}

QString format(Date date, const QLocale& locale, const QTimeZone& zone, const QString& pattern) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(date.time_since_epoch().count(), zone);
    return locale.toString(moment, pattern);
}

QString dateAndTime(const QLocale& locale, const QString& date, const QString& time) {
    // How a sentence joins a day and a time: "Dec 14, 2026 at 8:38 AM".
    const QString glue = locale.language() == QLocale::English ? QStringLiteral(" at ") : QStringLiteral(", ");
    return date + glue + time;
}

}  // namespace

QString abbreviatedDateFormat(const QLocale& locale) {
    std::vector<Piece> pieces = split(locale.dateFormat(QLocale::LongFormat));
    if (qsizetype weekday = find(pieces, u'd', 3); weekday >= 0) {
        pieces.erase(pieces.begin() + weekday);
        // The separator that went with the weekday: ", " after it, or before it
        // when it came last ("d., dddd" keeps the day's own ".").
        if (weekday < static_cast<qsizetype>(pieces.size()) && !pieces[weekday].field) {
            QString& raw = pieces[weekday].raw;
            qsizetype n = 0;
            while (n < raw.size() && isSeparator(raw[n])) ++n;
            raw.remove(0, n);
            if (raw.isEmpty()) pieces.erase(pieces.begin() + weekday);
        } else if (weekday > 0 && !pieces[weekday - 1].field) {
            QString& raw = pieces[weekday - 1].raw;
            while (!raw.isEmpty() && isSeparator(raw.back())) raw.chop(1);
            if (raw.isEmpty()) pieces.erase(pieces.begin() + weekday - 1);
        }
    }
    for (Piece& piece : pieces) {
        if (piece.field && piece.letter == u'M' && piece.count == 4) piece.count = 3;
    }
    return join(pieces).trimmed();
}

QString shortTimeFormat(const QLocale& locale) {
    std::vector<Piece> pieces = split(locale.timeFormat(QLocale::ShortFormat));
    // Some locales (C among them) keep seconds in their short time.
    for (QChar letter : {u'z', u's'}) {
        if (qsizetype at = find(pieces, letter); at >= 0) dropFieldWithSeparator(pieces, at);
    }
    return join(pieces).trimmed();
}

QString standardTimeFormat(const QLocale& locale) {
    std::vector<Piece> pieces = split(shortTimeFormat(locale));
    qsizetype minutes = find(pieces, u'm');
    if (minutes < 0) return locale.timeFormat(QLocale::LongFormat);
    // Seconds follow the minutes with the separator the minutes have ("H.mm.ss").
    QString separator = QStringLiteral(":");
    if (minutes > 0 && !pieces[minutes - 1].field && pieces[minutes - 1].raw.size() == 1 &&
        !pieces[minutes - 1].raw[0].isLetterOrNumber() && !pieces[minutes - 1].raw[0].isSpace()) {
        separator = pieces[minutes - 1].raw;
    }
    pieces.insert(pieces.begin() + minutes + 1, {Piece{false, QChar(), 0, separator}, Piece{true, u's', 2, "ss"}});
    return join(pieces);
}

QString abbreviatedDate(Date date, const QLocale& locale, const QTimeZone& zone) {
    return format(date, locale, zone, abbreviatedDateFormat(locale));
}

QString shortTime(Date date, const QLocale& locale, const QTimeZone& zone) {
    return format(date, locale, zone, shortTimeFormat(locale));
}

QString standardTime(Date date, const QLocale& locale, const QTimeZone& zone) {
    return format(date, locale, zone, standardTimeFormat(locale));
}

QString abbreviatedDateShortTime(Date date, const QLocale& locale, const QTimeZone& zone) {
    return dateAndTime(locale, abbreviatedDate(date, locale, zone), shortTime(date, locale, zone));
}

QString abbreviatedDateStandardTime(Date date, const QLocale& locale, const QTimeZone& zone) {
    return dateAndTime(locale, abbreviatedDate(date, locale, zone), standardTime(date, locale, zone));
}

const DateWriting& writing() {
    static const DateWriting styles{
        [](Date date) { return abbreviatedDateShortTime(date).toStdString(); },
        [](Date date) { return abbreviatedDateStandardTime(date).toStdString(); },
        [](Date date) { return shortTime(date).toStdString(); },
        [](Date date) { return standardTime(date).toStdString(); },
    };
    return styles;
}

}  // namespace harkwell::DateStyles
