#pragma once

#include <functional>
#include <map>

#include <QString>
#include <QStringList>

class QWidget;

namespace vantorix::ui {

// The table of our own control classes: class name (as written in a layout
// file) -> factory. Filled explicitly at start-up, in one place.
class ControlRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    // Returns false (and keeps the first) when the name is taken.
    bool add(const QString& className, Factory factory);

    template <class Control>
    bool add(const QString& className)
    {
        return add(className, [](QWidget* parent) -> QWidget* { return new Control(parent); });
    }

    bool contains(const QString& className) const;

    // A new control owned by `parent`, or null for an unknown class.
    QWidget* create(const QString& className, QWidget* parent) const;

    QStringList classNames() const;

private:
    std::map<QString, Factory> m_factories;
};

} // namespace vantorix::ui
