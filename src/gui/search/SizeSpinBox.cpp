/*
 * A spin box for signed 64-bit numbers. The line edit's text is what value() parses, and m_value,
 * the last number typed or set, stands in when that text does not parse. Stepping saturates at the
 * int64 limits, and validate and fixup keep the text a number or a partial sign.
 */
#include "gui/search/SizeSpinBox.h"

#include <QLineEdit>
#include <limits>

namespace dexorin::gui {

std::optional<std::int64_t> parseSize(const QString& text)
{
    bool ok = false;
    // Text outside the 64-bit range fails toLongLong, e.g. "9223372036854775808" gives nullopt.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::int64_t(value);
}

SizeSpinBox::SizeSpinBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setValue(0);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto v = parseSize(text)) m_value = *v;
    });
}

std::int64_t SizeSpinBox::value() const
{
    return parseSize(lineEdit()->text()).value_or(m_value);
}

void SizeSpinBox::setValue(std::int64_t value)
{
    m_value = value;
    lineEdit()->setText(QString::number(qlonglong(value)));
}

void SizeSpinBox::stepBy(int steps)
{
    std::int64_t next = 0;
    // A step that would pass a limit stops at it, e.g. max - 1 stepped by 5 gives max.
    if (__builtin_add_overflow(value(), std::int64_t(steps), &next))
        next =
            steps < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    setValue(next);
    lineEdit()->selectAll();
}

QValidator::State SizeSpinBox::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    // Empty text or a lone sign can still become a number, so typing may go on.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+")) return QValidator::Intermediate;
    return parseSize(t) ? QValidator::Acceptable : QValidator::Invalid;
}

void SizeSpinBox::fixup(QString& input) const
{
    // When editing ends on text that is not a number, the last valid value is restored.
    if (!parseSize(input)) input = QString::number(qlonglong(m_value));
}

QAbstractSpinBox::StepEnabled SizeSpinBox::stepEnabled() const
{
    const std::int64_t v = value();
    StepEnabled e = StepNone;
    if (v > std::numeric_limits<std::int64_t>::min()) e |= StepDownEnabled;
    if (v < std::numeric_limits<std::int64_t>::max()) e |= StepUpEnabled;
    return e;
}

} // namespace dexorin::gui
