#pragma once
// The local persistent key-value store. A store is named by a plain name and lives in one
// file in the program's data folder ($XDG_DATA_HOME/vorel, or ~/.local/share/vorel; a host
// may point elsewhere). Opening a name twice in one run gives the same object; a store
// opened again in a later run gives back what was last flushed.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/core/String.h"

namespace rt {

struct SharedData;
using SharedDataPtr = std::shared_ptr<SharedData>;
// A stored value: null, a Boolean, a Number, a String, or an object (shared by reference,
// as objects are).
using SharedValue = std::variant<std::monostate, bool, double, String, SharedDataPtr>;

// A dynamic object: string keys to values. A missing key reads as undefined.
struct SharedData {
    std::map<String, SharedValue> entries;

    bool has(const String& key) const { return entries.count(key) != 0; }
    // nullptr when the key is missing (undefined).
    const SharedValue* get(const String& key) const;
    void set(const String& key, SharedValue value) { entries[key] = std::move(value); }
    // The object stored under `key`, or nullptr when the entry is missing or not an object.
    SharedDataPtr object(const String& key) const;
};

class SharedObject {
public:
    // Opens (or creates in memory) the store `name`. The name must be a plain name: empty
    // names, path separators, ".." and control characters are refused with rt::Error and
    // never reach the file system. A store file that cannot be read back is treated as
    // empty, with one diagnostic line.
    static std::shared_ptr<SharedObject> getLocal(const String& name);

    // The root object; it always exists.
    SharedData& data() { return *data_; }
    const SharedDataPtr& dataPtr() const { return data_; }

    // Writes the store: a temporary file beside the store, then a rename, so a crash leaves
    // either the old store or the new one. Returns "flushed"; throws rt::Error when the store
    // cannot be written (after one diagnostic line naming the file and the reason).
    String flush(int minDiskSpace = 0);
    // Deletes all data of the store, in memory and on storage.
    void clear();

    const String& name() const { return name_; }
    // The file that holds this store.
    std::string filePath() const;

    // The folder that holds the stores (a host's command-line setting). Empty: the default.
    static void setStorageFolder(const std::string& folder);
    static std::string storageFolder();
    // Forgets the stores opened so far, as a new run would: the next getLocal reads storage.
    static void forgetOpenStores();

    // The serialised form of a value tree, and its reader (nullptr on malformed input, with
    // the reason in `error`).
    static std::string serialise(const SharedData& data);
    static SharedDataPtr parse(const std::string& text, std::string& error);

    explicit SharedObject(const String& name);

private:
    void load();

    String name_;
    SharedDataPtr data_;
};

}  // namespace rt
