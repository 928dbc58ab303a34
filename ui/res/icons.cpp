/*
 * Paints the program's icon and the tab icons with vector shapes, so no image files are needed.
 * MakeIcon picks a drawing function by id, and Draw runs it once for each size in kSizes, scaling
 * the painter so that the function works in grid units throughout. Nothing is cached: each call
 * for a known id paints all five sizes again.
 */
#include "res/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kavelo::ui {

namespace {

// Each icon is drawn on a 32 × 32 grid and scaled.
constexpr int kGrid = 32;
constexpr int kSizes[] = {16, 24, 32, 48, 64};

void DrawProgram(QPainter& p) {
    p.setBrush(QColor(32, 96, 120));
    p.setPen(QPen(QColor(16, 48, 64), 1.5));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    // A small framed picture behind the letter.
    p.setBrush(QColor(240, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(23, 10), 4, 4);
    // Three thick white strokes form the letter K: the stem, then the lower and upper arms, which
    // meet at (12, 16.5).
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(10, 8), QPointF(10, 25));
    p.drawLine(QPointF(21, 25), QPointF(12, 16.5));
    p.drawLine(QPointF(12, 16.5), QPointF(19, 9));
}

void DrawPicture(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(22, 11), 3.5, 3.5);
    QPainterPath hills;
    // The frame's pen is 1.5 wide, so its inner edge lies 0.75 inside the rectangle, at 3.75,
    // 28.25 and 26.25. The hills stop just short of that and leave the frame uncovered.
    hills.moveTo(3.8, 26.2);
    hills.lineTo(3.8, 21);
    hills.lineTo(11, 13);
    hills.lineTo(17, 20);
    hills.lineTo(21, 17);
    hills.lineTo(28.2, 24);
    hills.lineTo(28.2, 26.2);
    hills.closeSubpath();
    p.setBrush(QColor(70, 150, 60));
    p.drawPath(hills);
}

void DrawAnimation(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 45, 50));
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 2, 2);
    p.setBrush(QColor(235, 235, 235));
    for (int i = 0; i < 6; ++i) {
        // Holes are 4.4 apart: the sixth starts at 4 + 5 * 4.4 = 26 and ends at 28.2, inside the
        // strip's edge at 30.
        p.drawRect(QRectF(4 + i * 4.4, 5.5, 2.2, 2.2));
        p.drawRect(QRectF(4 + i * 4.4, 24.3, 2.2, 2.2));
    }
    const QColor frames[] = {QColor(230, 120, 60), QColor(240, 170, 70), QColor(250, 215, 90)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(frames[i]);
        p.drawRect(QRectF(4 + i * 8.3, 10, 7, 12));
    }
}

void DrawSettings(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 190, 70));
    QPainterPath folder;
    folder.moveTo(3, 8);
    folder.lineTo(12, 8);
    folder.lineTo(15, 11);
    folder.lineTo(29, 11);
    folder.lineTo(29, 27);
    folder.lineTo(3, 27);
    folder.closeSubpath();
    p.drawPath(folder);
    // A gear on the folder.
    p.setPen(QPen(QColor(70, 70, 80), 2.6, Qt::SolidLine, Qt::FlatCap));
    const QPointF centre(19, 19.5);
    for (int i = 0; i < 4; ++i) {
        // Save and restore keep the turns from adding up. Four bars through the centre, at 0, 45,
        // 90 and 135 degrees, make eight teeth.
        p.save();
        p.translate(centre);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(-6.5, 0), QPointF(6.5, 0));
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 80));
    p.drawEllipse(centre, 4.6, 4.6);
    // Painted in the folder's colour, so the disc looks like a hole in the gear.
    p.setBrush(QColor(240, 190, 70));
    p.drawEllipse(centre, 1.8, 1.8);
}

using Drawing = void (*)(QPainter&);

QIcon Draw(Drawing drawing) {
    QIcon icon;
    for (int size : kSizes) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The casts avoid integer division, where 16 / 32 would be 0. Pen widths scale too: at 48
        // pixels a 1.5 pen draws 2.25 wide.
        painter.scale(static_cast<double>(size) / kGrid, static_cast<double>(size) / kGrid);
        drawing(painter);
        // Painting must be finished before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon MakeIcon(int id) {
    switch (id) {
        case kProgramIcon:
            return Draw(DrawProgram);
        case kPictureTabIcon:
            return Draw(DrawPicture);
        case kAnimationTabIcon:
            return Draw(DrawAnimation);
        case kSettingsTabIcon:
            return Draw(DrawSettings);
        default:
            return QIcon();
    }
}

}  // namespace kavelo::ui
