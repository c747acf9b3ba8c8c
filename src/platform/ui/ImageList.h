#pragma once
// A list of images of one size, shared by the screens that show them by index.

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QVector>

namespace ui {

class ImageList : public QObject {
    Q_OBJECT
public:
    ImageList(QObject* parent, const QString& name, const QSize& size);

    QSize Size() const { return m_size; }
    int Count() const { return int(m_images.size()); }
    // Adds the image scaled to the list's size; returns its index.
    int Add(const QPixmap& image);
    // The image at `index`; a null pixmap outside the list.
    QPixmap Image(int index) const { return m_images.value(index); }

private:
    QSize m_size;
    QVector<QPixmap> m_images;
};

} // namespace ui
