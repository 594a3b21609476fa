#pragma once
// The application's appearance, QML's `Appearance` singleton. Qt 6.4 has no
// colour-scheme switch, so the appearance is a palette: "auto" is the
// desktop's own palette (as found at start), light and dark are fixed ones.
// The Controls style does not follow the application palette in Qt 6.4, so
// every window binds its palette to the colours here
// (components/AppWindow.qml) and redraws when they change. The app makes and
// owns it and binds it to its engine.

#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

#include "app/qml/types/EngineSingleton.h"
#include "app/state/AppEnums.h"

namespace harkwell {

class Appearance final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The views' colours that have a light and a dark variant follow this.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor window READ window NOTIFY paletteChanged)
    Q_PROPERTY(QColor windowText READ windowText NOTIFY paletteChanged)
    Q_PROPERTY(QColor base READ base NOTIFY paletteChanged)
    Q_PROPERTY(QColor alternateBase READ alternateBase NOTIFY paletteChanged)
    Q_PROPERTY(QColor text READ text NOTIFY paletteChanged)
    Q_PROPERTY(QColor placeholderText READ placeholderText NOTIFY paletteChanged)
    Q_PROPERTY(QColor button READ button NOTIFY paletteChanged)
    Q_PROPERTY(QColor buttonText READ buttonText NOTIFY paletteChanged)
    Q_PROPERTY(QColor brightText READ brightText NOTIFY paletteChanged)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY paletteChanged)
    Q_PROPERTY(QColor highlightedText READ highlightedText NOTIFY paletteChanged)
    Q_PROPERTY(QColor link READ link NOTIFY paletteChanged)
    Q_PROPERTY(QColor toolTipBase READ toolTipBase NOTIFY paletteChanged)
    Q_PROPERTY(QColor toolTipText READ toolTipText NOTIFY paletteChanged)
    Q_PROPERTY(QColor light READ light NOTIFY paletteChanged)
    Q_PROPERTY(QColor midlight READ midlight NOTIFY paletteChanged)
    Q_PROPERTY(QColor mid READ mid NOTIFY paletteChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY paletteChanged)
    Q_PROPERTY(QColor darkShade READ darkShade NOTIFY paletteChanged)
    Q_PROPERTY(QColor disabledText READ disabledText NOTIFY paletteChanged)
    // The highlight as a fill under highlighted text (a selected row, a
    // prominent button): the highlight made just dark (or light) enough for
    // that text to read at 4.5:1, whatever the desktop's palette.
    Q_PROPERTY(QColor selectionFill READ selectionFill NOTIFY paletteChanged)
    // The sidebar's fill, and a card's (a group box: faintly filled, with a
    // faint border) laid over the window.
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY paletteChanged)
    Q_PROPERTY(QColor card READ card NOTIFY paletteChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY paletteChanged)
    // The shade laid over a row while the pointer is on it.
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY paletteChanged)
    // The surface of the views that text reads least on (of the window, the
    // lists, the sidebar, the cards and a row under the pointer): text
    // coloured for it reads on all of them (see ViewTexts' text colours).
    Q_PROPERTY(QColor textSurface READ textSurface NOTIFY paletteChanged)
    // The secondary label colour as text: at 4.5:1 on every surface.
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY paletteChanged)
    // The part of a button's face its title reads least on: the style shades
    // a face from lighter at its top to darker at its bottom.
    Q_PROPERTY(QColor buttonFace READ buttonFace NOTIFY paletteChanged)
    // The edge that shows a control and its state (an unticked box, a switch
    // that is off, a segment not chosen): at 3:1 or better on every surface.
    Q_PROPERTY(QColor controlEdge READ controlEdge NOTIFY paletteChanged)
    // The ring that shows the keyboard focus on the surface around a
    // control: the highlight, at 3:1 or better on every surface.
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY paletteChanged)
public:
    // "auto" shows `desktop`, the desktop's palette as found at start.
    explicit Appearance(const QPalette& desktop, QObject* parent = nullptr);

    // The app's one appearance, bound to each engine it builds; QML never
    // makes one (so `create` is the singleton's only way in).
    static void bind(QQmlEngine& engine, Appearance& appearance) { EngineSingleton<Appearance>::bind(engine, appearance); }
    static Appearance* create(QQmlEngine* engine, QJSEngine* js) { return EngineSingleton<Appearance>::create(engine, js); }

    void apply(AppearanceMode mode);
    // "--dev-appearance": light or dark for this run, the setting untouched.
    void force(bool light);

    bool dark() const { return dark_; }
    const QPalette& palette() const { return current_; }
    QColor window() const { return current_.color(QPalette::Window); }
    QColor windowText() const { return current_.color(QPalette::WindowText); }
    QColor base() const { return current_.color(QPalette::Base); }
    QColor alternateBase() const { return current_.color(QPalette::AlternateBase); }
    QColor text() const { return current_.color(QPalette::Text); }
    // Made to read at 4.5:1 on a text field.
    QColor placeholderText() const { return derived_.placeholderText; }
    QColor button() const { return current_.color(QPalette::Button); }
    QColor buttonText() const { return current_.color(QPalette::ButtonText); }
    QColor brightText() const { return current_.color(QPalette::BrightText); }
    QColor highlight() const { return current_.color(QPalette::Highlight); }
    QColor highlightedText() const { return current_.color(QPalette::HighlightedText); }
    QColor link() const { return current_.color(QPalette::Link); }
    QColor toolTipBase() const { return current_.color(QPalette::ToolTipBase); }
    QColor toolTipText() const { return current_.color(QPalette::ToolTipText); }
    QColor light() const { return current_.color(QPalette::Light); }
    QColor midlight() const { return current_.color(QPalette::Midlight); }
    QColor mid() const { return current_.color(QPalette::Mid); }
    QColor shadow() const { return current_.color(QPalette::Shadow); }
    QColor darkShade() const { return current_.color(QPalette::Dark); }
    QColor disabledText() const { return current_.color(QPalette::Disabled, QPalette::WindowText); }
    QColor selectionFill() const { return derived_.selectionFill; }
    QColor sidebar() const;
    QColor card() const;
    QColor cardBorder() const;
    QColor hoverFill() const;
    QColor textSurface() const { return derived_.textSurface; }
    QColor secondaryText() const { return derived_.secondaryText; }
    QColor controlEdge() const { return derived_.controlEdge; }
    QColor focusRing() const { return derived_.focusRing; }
    QColor buttonFace() const;

    static QPalette lightPalette();
    static QPalette darkPalette();
    static bool isDark(const QPalette& palette);

signals:
    void darkChanged();
    void paletteChanged();

private:
    void use(const QPalette& palette);

    // The colours found by searching for a lightness that reads: found once
    // per palette, as nearly every delegate reads one of them.
    struct Derived {
        QColor selectionFill, placeholderText, textSurface, secondaryText, controlEdge, focusRing;
    };
    Derived derive() const;

    QPalette desktop_;
    QPalette current_;
    bool dark_ = false;
    Derived derived_;
};

}  // namespace harkwell
