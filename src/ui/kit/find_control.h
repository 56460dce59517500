#pragma once

#include <QObject>
#include <QString>

namespace vantorix::ui {

// The control named `name` in the tree of `root` (the root itself included),
// as the type asked for; null when missing or of another type. The name is
// the control's object name, as the layout gives it.
template <class T = QWidget>
T* findControl(const QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name) {
        if (T* self = qobject_cast<T*>(const_cast<QObject*>(root)))
            return self;
    }
    return root->findChild<T*>(name);
}

} // namespace vantorix::ui
