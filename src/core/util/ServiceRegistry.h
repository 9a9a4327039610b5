#pragma once

#include <QHash>
#include <QMutex>

#include <stdexcept>
#include <typeindex>

namespace lumidex {

// Process-wide table from a type to its single long-lived instance. Services
// are registered once at start-up and never replaced or disposed.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    template <class T>
    void put(T& service) {
        QMutexLocker lock(&m_mutex);
        const std::type_index key(typeid(T));
        if (m_services.contains(key))
            throw std::logic_error(std::string("service registered twice: ") + typeid(T).name());
        m_services.insert(key, &service);
        m_order.append(key);
    }

    template <class T>
    T& find() const {
        QMutexLocker lock(&m_mutex);
        const auto it = m_services.constFind(std::type_index(typeid(T)));
        if (it == m_services.cend())
            throw std::logic_error(std::string("service not registered: ") + typeid(T).name());
        return *static_cast<T*>(it.value());
    }

    template <class T>
    bool has() const {
        QMutexLocker lock(&m_mutex);
        return m_services.contains(std::type_index(typeid(T)));
    }

    // Names of the registered types in registration order (diagnostics, tests).
    QList<std::type_index> registrationOrder() const {
        QMutexLocker lock(&m_mutex);
        return m_order;
    }

private:
    mutable QMutex m_mutex;
    QHash<std::type_index, void*> m_services;
    QList<std::type_index> m_order;
};

}  // namespace lumidex
