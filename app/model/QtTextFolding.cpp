/*
 * Gives the session search its blank trimming and lower-casing from Qt's Unicode tables, passing
 * UTF-8 text through QString and back.
 */
#include "app/model/QtTextFolding.h"

#include <QChar>
#include <QString>

#include "app/platform/QtValues.h"

namespace harkwell {
namespace {

// Tabs and Unicode space separators count as blanks; line breaks do not, so they stay in the text.
bool isHorizontalBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

std::string trimHorizontal(std::string_view text) {
    const QString s = qtext(text);
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalBlank(s[begin])) ++begin;
    while (end > begin && isHorizontalBlank(s[end - 1])) --end;
    return s.mid(begin, end - begin).toStdString();
}

std::string lowercase(std::string_view text) { return qtext(text).toLower().toStdString(); }

}  // namespace

const TextFolding& qtTextFolding() {
    static const TextFolding folding{trimHorizontal, lowercase};
    return folding;
}

}  // namespace harkwell
