/*
 * Stores pixmaps brought to one common size.
 */
#include "platform/ui/ImageList.h"

namespace ui {

ImageList::ImageList(QObject* parent, const QString& name, const QSize& size)
    : QObject(parent)
    , m_size(size) {
    setObjectName(name);
}

int ImageList::Add(const QPixmap& image) {
    // Proportions are not kept: in a 16x16 list, a 32x16 image is squeezed sideways.
    m_images.append(image.size() == m_size
                        ? image
                        : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(m_images.size()) - 1;
}

} // namespace ui
