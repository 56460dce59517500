/*
 * Maps class names to factory functions. add refuses empty names, empty factories and names
 * already present, and create returns null for an unknown name or else whatever the factory builds
 * for the parent.
 */
#include "control_registry.h"

#include <QWidget>

namespace vantorix::ui {

bool ControlRegistry::add(const QString& className, Factory factory)
{
    if (className.isEmpty() || !factory)
        return false;
    // emplace never overwrites, so the first factory for a name is kept and a duplicate returns
    // false.
    return m_factories.emplace(className, std::move(factory)).second;
}

bool ControlRegistry::contains(const QString& className) const
{
    return m_factories.count(className) != 0;
}

QWidget* ControlRegistry::create(const QString& className, QWidget* parent) const
{
    const auto found = m_factories.find(className);
    // The parent is passed straight to the factory, which decides how to use it.
    return found == m_factories.end() ? nullptr : found->second(parent);
}

QStringList ControlRegistry::classNames() const
{
    QStringList names;
    for (const auto& [name, factory] : m_factories)
        names << name;
    return names;
}

} // namespace vantorix::ui
