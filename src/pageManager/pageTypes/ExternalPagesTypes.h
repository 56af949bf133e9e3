#pragma once
// A page body: built by the page manager by the page's type, added to the display list, and
// only then set up with its page.
#include <memory>

#include "contents/PageData.h"

namespace pageManager::pageTypes {

class ExternalPagesTypes {
public:
    virtual ~ExternalPagesTypes() = default;
    // The result, where a body gives one, is not used.
    virtual void setUp(std::shared_ptr<contents::PageData> pageData) = 0;
};

}  // namespace pageManager::pageTypes
