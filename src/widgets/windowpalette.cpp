#include "windowpalette.h"

#include <QWidget>

namespace {

constexpr QRgb kHighlight = 0xff1d65a6;

struct RoleColours {
    QPalette::ColorRole role;
    QRgb normal;  // active and inactive
    QRgb disabled;
};

// The toolkit's own light scheme, on a white ground; disabled controls grey out as they do there.
// The highlight is darker than the toolkit's #308cc6, so white text on it reads at 6:1, not 3.7:1.
// clang-format off: a row a role, as the table reads
constexpr RoleColours kColours[] = {
    {QPalette::Window, 0xffffffff, 0xffffffff},      {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::Text, 0xff000000, 0xffbebebe},        {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    {QPalette::Button, 0xffefefef, 0xffefefef},      {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},  {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},        {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, kHighlight, 0xff919191},   {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},        {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc}, {QPalette::ToolTipText, 0xff000000, 0xff000000},
};
// clang-format on

QPalette makePalette()
{
    QPalette p;
    // Every role set, the unused one too: Qt hands a complete palette on unchanged, a partial one
    // it merges into a copy of its own, with a new cache key each time.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setBrush(group, QPalette::NoRole, p.brush(group, QPalette::NoRole));
    for (const RoleColours &c : kColours) {
        const QColor normal = QColor::fromRgba(c.normal);
        p.setColor(QPalette::Active, c.role, normal);
        p.setColor(QPalette::Inactive, c.role, normal);
        p.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return p;
}

}  // namespace

const QPalette &windowPalette()
{
    // One palette for every window: the style caches what it draws by the palette's key, and a
    // fresh palette for each window would add new entries at every opening.
    static const QPalette palette = makePalette();
    return palette;
}

void shareWindowPalette(QWidget *window)
{
    window->setPalette(windowPalette());
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->testAttribute(Qt::WA_SetPalette))
            control->setPalette(windowPalette());
    }
}

void shareHighlight(QWidget *menu)
{
    // Only the two roles: the rest stays the desktop's, so a dark scheme's menu stays dark.
    QPalette own = menu->palette();
    own.setColor(QPalette::Highlight, QColor::fromRgba(kHighlight));
    own.setColor(QPalette::HighlightedText, Qt::white);
    menu->setPalette(own);
}
