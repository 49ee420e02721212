/*
 * Wraps an icon in an engine that recolours it on demand. Each pixmap request takes the wrapped
 * icon's pixmap, gives every pixel that isInk accepts the palette's button-text colour while
 * keeping its alpha, and caches the result. The ink colour is part of the cache key, so after a
 * palette change new pixmaps are made instead of stale ones being returned. paint goes through
 * pixmap, so drawing and direct pixmap requests share the cache.
 */
#include "platform/TextColorIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

class TextColorIconEngine : public QIconEngine
{
public:
    explicit TextColorIconEngine(const QIcon& icon) : m_icon(icon) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPalette palette = QGuiApplication::palette();
        // Disabled uses the Disabled colour group; every other mode, Selected included, uses the
        // Active one.
        const QColor ink =
            palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode))
                                .arg(int(state))
                                .arg(ink.rgba());
        if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
            return *cached;
        // ARGB32 makes each scan line an array of QRgb, which the loop rewrites in place.
        QImage image = m_icon.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (TextColorIcon::isInk(line[x]))
                    line[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(line[x]));
            }
        }
        const QPixmap result = QPixmap::fromImage(image);
        m_cache.insert(key, result);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Made in device pixels and tagged with the ratio, so a 16×16 rect on a screen with ratio
        // 2 draws a sharp 32×32 image.
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.availableSizes(mode, state);
    }
    bool isNull() override { return m_icon.isNull(); }
    QString key() const override { return QStringLiteral("TextColorIcon"); }
    // The clone wraps the same icon but starts with an empty cache.
    QIconEngine* clone() const override { return new TextColorIconEngine(m_icon); }

private:
    QIcon m_icon;
    QHash<QString, QPixmap> m_cache; // by size, mode, state and colour
};

} // namespace

namespace TextColorIcon {

QIcon follow(const QIcon& icon)
{
    return icon.isNull() ? icon : QIcon(new TextColorIconEngine(icon));
}

bool isInk(QRgb pixel)
{
    // A fully transparent pixel is never ink. Otherwise ink must be both dark and nearly grey,
    // with value below 128 and saturation below 64 out of 255. So (100,100,100) is ink, but
    // (100,0,0) is not, because its saturation is 255.
    if (qAlpha(pixel) == 0)
        return false;
    const QColor c = QColor::fromRgb(pixel);
    return c.hsvSaturation() < 64 && c.value() < 128;
}

} // namespace TextColorIcon
