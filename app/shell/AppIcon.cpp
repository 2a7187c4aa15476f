/*
 * Draws the program's icon as paths in a 64-unit square scaled to the requested pixel size, and
 * builds a QIcon from drawings at several sizes.
 */
#include "shell/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

QImage drawFolivoIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so the pixels outside the leaf stay clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The paths use 64 units, so for size 16 the factor is 0.25 and the leaf still fills the
    // image.
    painter.scale(size / 64.0, size / 64.0);
    // A leaf: the notes' green page with a folded corner and a few lines.
    QPainterPath leaf;
    leaf.moveTo(10, 6);
    leaf.lineTo(42, 6);
    leaf.lineTo(54, 18);
    leaf.lineTo(54, 58);
    leaf.lineTo(10, 58);
    leaf.closeSubpath();
    painter.setPen(QPen(QColor(30, 90, 40), 2));
    painter.setBrush(QColor(120, 190, 90));
    painter.drawPath(leaf);
    QPainterPath fold;
    fold.moveTo(42, 6);
    fold.lineTo(42, 18);
    fold.lineTo(54, 18);
    fold.closeSubpath();
    painter.setBrush(QColor(201, 227, 253));
    painter.drawPath(fold);
    painter.setPen(QPen(QColor(250, 250, 240), 3, Qt::SolidLine, Qt::RoundCap));
    for (int y : {26, 34, 42, 50})
        painter.drawLine(18, y, y == 50 ? 34 : 46, y);
    painter.end();
    return image;
}

QIcon folivoIcon()
{
    QIcon icon;
    // Each size is drawn separately instead of being scaled from one image.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawFolivoIcon(size)));
    return icon;
}
