#pragma once
// Holder of an object counted through its RefCount() (ref / deref); the
// object destroys itself (Destroy()) when the last holder lets go.

#include <utility>

namespace KQ_LIB {

template <class T>
class CReferableObj {
public:
    CReferableObj() = default;
    explicit CReferableObj(T *object) : m_object(object)
    {
        if (m_object)
            m_object->RefCount().ref();
    }
    CReferableObj(const CReferableObj &other) : CReferableObj(other.m_object) {}
    CReferableObj(CReferableObj &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CReferableObj &operator=(CReferableObj other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CReferableObj() { Release(); }

    T *operator->() const { return m_object; }
    T *Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Release()
    {
        if (m_object && m_object->RefCount().deref() == 0)
            m_object->Destroy();
        m_object = nullptr;
    }

    T *m_object = nullptr;
};

} // namespace KQ_LIB
