#pragma once
// An editor of a 64-bit whole number (a size limit): QSpinBox stops at 2^31 - 1, which is only
// 2 GiB in bytes.

#include <QAbstractSpinBox>
#include <cstdint>
#include <optional>

namespace dexorin::gui {

class SizeSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SizeSpinBox(QWidget* parent = nullptr);

    // The number shown; text that is not a number in range reads as the last valid value.
    [[nodiscard]] std::int64_t value() const;
    void setValue(std::int64_t value);

    void stepBy(int steps) override;
    [[nodiscard]] QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    [[nodiscard]] StepEnabled stepEnabled() const override;

private:
    std::int64_t m_value = 0;
};

// The number text holds: optional blanks, an optional sign and 1..19 decimal digits within the
// signed 64-bit range; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> parseSize(const QString& text);

} // namespace dexorin::gui
