#pragma once

// Holds one application-wide object made by its first user; the object is not
// owned here.
template <typename T>
struct Singleton
{
    static T *s_instance;
};

template <typename T>
T *Singleton<T>::s_instance = nullptr;
