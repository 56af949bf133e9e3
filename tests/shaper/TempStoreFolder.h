#pragma once
// Points the key-value store at a fresh folder for one test, and removes it afterwards, so
// that no test reads or writes the user's data folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/SharedObject.h"

namespace shaper_test {

class TempStoreFolder {
public:
    TempStoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorel-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        rt::SharedObject::setStorageFolder(path_);
        rt::SharedObject::forgetOpenStores();
    }
    ~TempStoreFolder() {
        rt::SharedObject::forgetOpenStores();
        rt::SharedObject::setStorageFolder(std::string());
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempStoreFolder(const TempStoreFolder&) = delete;
    TempStoreFolder& operator=(const TempStoreFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace shaper_test
