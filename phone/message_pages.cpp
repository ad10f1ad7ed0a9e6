#include "phone/message_pages.h"

bool IsMessagePage(uint32_t page) {
    switch (page) {
        case PAGE_INBOX:
        case PAGE_THREAD:
        case PAGE_COMPOSE:
        case PAGE_JOURNAL:
        case PAGE_NEWS:
        case PAGE_HISTORY:
            return true;
        default:
            return false;
    }
}

void AddMessagePageBody(DrawList&, const World&, const PhoneState&) {
    // Will draw the inbox, a thread, the compose rows, the week's journal and the news.
}
