/*
 * Holds the one installed dialog factory behind a mutex, so it can be replaced from any thread
 * while dialogs are created.
 */
#include "streams/XOpenDialog.h"

#include <mutex>
#include <utility>

namespace {

std::mutex factoryMutex;
OpenDialogFactory installedFactory;

}  // namespace

OpenDialogFactory SetOpenDialogFactory(OpenDialogFactory factory) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(installedFactory, std::move(factory));
}

std::unique_ptr<XOpenDialog> CreateOpenDialog() {
    OpenDialogFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        // Copied under the lock and called outside it.
        factory = installedFactory;
    }
    return factory ? factory() : nullptr;
}
