#include "app/model/QtTextFolding.h"

#include <QChar>
#include <QString>

namespace harkwell {
namespace {

bool isHorizontalBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string trimHorizontal(std::string_view text) {
    const QString s = fromUtf8(text);
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalBlank(s[begin])) ++begin;
    while (end > begin && isHorizontalBlank(s[end - 1])) --end;
    return s.mid(begin, end - begin).toStdString();
}

std::string lowercase(std::string_view text) { return fromUtf8(text).toLower().toStdString(); }

}  // namespace

const TextFolding& qtTextFolding() {
    static const TextFolding folding{trimHorizontal, lowercase};
    return folding;
}

}  // namespace harkwell
