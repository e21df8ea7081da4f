#pragma once
// Everything of the thread, event, lock, counter and buffer layer.

#include <mortar/AtomicCount.h>
#include <mortar/AutoBuffer.h>
#include <mortar/PlainMutex.h>
#include <mortar/Itoa.h>
#include <mortar/OSEvent.h>
#include <mortar/OSThread.h>
#include <mortar/ReadWriteMutex.h>
#include <mortar/ReadWriteMutexLock.h>
#include <mortar/ReferableObj.h>
#include <mortar/ThreadReaper.h>
#include <mortar/TickCount.h>
