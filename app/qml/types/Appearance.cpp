/*
 * Holds the palette in use and the colours worked out from it for QML. apply() and force() pick
 * the desktop, light or dark palette and pass it to use(). use() installs that palette
 * application-wide, recomputes the dark flag and the cached Derived colours, then signals. Plain
 * roles are read straight from current_, but the searched colours come from derived_, so derived_
 * must be rebuilt whenever current_ changes.
 */
#include "app/qml/types/Appearance.h"

#include <QGuiApplication>

#include <type_traits>

#include "app/style/Style.h"

namespace harkwell {

// QML makes a singleton with a default constructor whenever there is one,
// never asking create(): a second appearance that nothing would ever apply.
static_assert(!std::is_default_constructible_v<Appearance>);

// The initialisers run in member declaration order (desktop_, current_, dark_, derived_), which is
// why derive() here already sees the current palette and its darkness; reordering those members in
// the header would break this.
Appearance::Appearance(const QPalette& desktop, QObject* parent)
    : QObject(parent), desktop_(desktop), current_(desktop_), dark_(isDark(desktop_)), derived_(derive()) {}

void Appearance::apply(AppearanceMode mode) {
    // Every mode ends in use(); a value outside the three enumerators matches no case and changes
    // nothing.
    switch (mode) {
        case AppearanceMode::automatic: return use(desktop_);
        case AppearanceMode::light: return use(lightPalette());
        case AppearanceMode::dark: return use(darkPalette());
    }
}

void Appearance::force(bool light) { use(light ? lightPalette() : darkPalette()); }

// QColor::darker divides the value by the factor over 100: the light window (236,236,236) becomes
// about 227 at 104, the dark one (40,40,42) about 37 at 115.
QColor Appearance::sidebar() const { return window().darker(dark_ ? 115 : 104); }
// Card, hover and border are all made from the window text at growing strengths (0.045, 0.06,
// 0.10), so they follow the palette's text colour in either mode.
QColor Appearance::card() const { return style::tint(windowText(), 0.045); }
QColor Appearance::cardBorder() const { return style::tint(windowText(), 0.10); }
QColor Appearance::hoverFill() const { return style::tint(windowText(), 0.06); }

QColor Appearance::buttonFace() const {
    // The two candidates stand for the face's darker bottom and lighter top; dark_ is passed along
    // so the choice matches the current mode.
    return style::deepestSurface({button().darker(104), button().lighter(150)}, dark_);
}

Appearance::Derived Appearance::derive() const {
    Derived d;
    d.selectionFill = style::readableFill(highlight(), highlightedText());
    d.placeholderText = style::readableText(style::over(current_.color(QPalette::PlaceholderText), base()), base());
    // The card and hover shades are laid over the window before comparing, as that is how they are
    // seen. textSurface must be found before the three lines below, which all measure against it.
    d.textSurface = style::deepestSurface({window(), base(), alternateBase(), sidebar(), style::over(card(), window()),
                                           style::over(hoverFill(), window())},
                                          dark_);
    d.secondaryText = style::secondaryText(d.textSurface);
    // A little over 3:1, so that the edge's antialiased pixels still make it.
    d.controlEdge = style::readableText(mid(), d.textSurface, 3.3);
    d.focusRing = style::readableText(highlight(), d.textSurface, 3.3);
    return d;
}

// HSL lightness of the window role: the light palette's window (236) gives about 0.93, the dark
// one (40,40,42) about 0.16.
bool Appearance::isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

void Appearance::use(const QPalette& palette) {
    // Widgets (the tray's menu) follow the application palette.
    QGuiApplication::setPalette(palette);
    // current_ is replaced before derive(), which reads every colour from it.
    current_ = palette;
    // Set before either signal: the colours found from the palette depend on it.
    const bool darkChanges = isDark(palette) != dark_;
    dark_ = isDark(palette);
    derived_ = derive();
    // paletteChanged always fires; darkChanged fires only when the new palette falls on the other
    // side of the 0.5 lightness line.
    emit paletteChanged();
    if (darkChanges) emit darkChanged();
}

QPalette Appearance::lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(236, 236, 236));
    p.setColor(QPalette::WindowText, QColor(28, 28, 30));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(244, 244, 245));
    p.setColor(QPalette::Text, QColor(28, 28, 30));
    p.setColor(QPalette::PlaceholderText, QColor(60, 60, 67, 150));
    p.setColor(QPalette::Button, QColor(246, 246, 246));
    p.setColor(QPalette::ButtonText, QColor(28, 28, 30));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0, 122, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0, 104, 218));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    p.setColor(QPalette::ToolTipText, QColor(28, 28, 30));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(227, 227, 227));
    p.setColor(QPalette::Mid, QColor(190, 190, 190));
    p.setColor(QPalette::Dark, QColor(160, 160, 160));
    p.setColor(QPalette::Shadow, QColor(105, 105, 105));
    // The setColor calls above name no group, so they set every group; these disabled-group
    // overrides must come after them, or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(28, 28, 30, 100));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(28, 28, 30, 100));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(28, 28, 30, 100));
    return p;
}

QPalette Appearance::darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 42));
    p.setColor(QPalette::WindowText, QColor(236, 236, 240));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(46, 46, 49));
    p.setColor(QPalette::Text, QColor(236, 236, 240));
    p.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 110));
    p.setColor(QPalette::Button, QColor(58, 58, 61));
    p.setColor(QPalette::ButtonText, QColor(236, 236, 240));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(64, 156, 255));
    p.setColor(QPalette::ToolTipBase, QColor(58, 58, 61));
    p.setColor(QPalette::ToolTipText, QColor(236, 236, 240));
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(50, 50, 53));
    p.setColor(QPalette::Dark, QColor(24, 24, 26));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(236, 236, 240, 100));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(236, 236, 240, 100));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(236, 236, 240, 100));
    return p;
}

}  // namespace harkwell
