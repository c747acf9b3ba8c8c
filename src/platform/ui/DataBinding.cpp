#include "platform/ui/DataBinding.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"

#include <QHash>
#include <QWidget>

namespace ui {

QString SourceName::Name(const db::DataSource* bound) const {
    return bound ? bound->objectName() : m_pending;
}

void SourceName::Bind(const DataSourceLookup& find, const std::function<void(db::DataSource*)>& bind) {
    if (m_pending.isEmpty())
        return;
    db::DataSource* source = find(m_pending);
    m_pending.clear();
    bind(source);
}

namespace {

// The window an object belongs to: a dialog owned by the form is a window of its own.
const QWidget* windowOf(const QObject* o) {
    for (; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

} // namespace

void BindDataControls(QWidget* form) {
    // The first data source of a name in the form's own window is the one the name means.
    const QWidget* window = form->window();
    QHash<QString, db::DataSource*> sources;
    for (db::DataSource* s : form->findChildren<db::DataSource*>())
        if (!s->objectName().isEmpty() && !sources.contains(s->objectName()) && windowOf(s) == window)
            sources.insert(s->objectName(), s);
    for (QWidget* control : form->findChildren<QWidget*>()) {
        auto* bound = dynamic_cast<DataBound*>(control);
        if (!bound || control->window() != window)
            continue;
        bound->BindNamedSources([&](const QString& name) {
            db::DataSource* source = sources.value(name);
            if (!source)
                throw core::Exception(QStringLiteral("%1.%2: the form has no data source named %3")
                                          .arg(form->objectName(), control->objectName(), name));
            return source;
        });
    }
}

} // namespace ui
