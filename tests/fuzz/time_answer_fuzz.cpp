// The time service's answer: the body of a status-200 response, and the date and time text in
// its "datetime" field.
#include "fuzz_support.h"

#include "providers/time_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = qbfuzz::bytes(data, size);
    (void)qb::decodeTimeAnswer(body);
    (void)qb::parseIsoDateTimeMs(QString::fromUtf8(body));
    return 0;
}
