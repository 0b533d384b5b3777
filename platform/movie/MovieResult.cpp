/*
 * Maps a result code to the spelling of its constant through a single switch, so 0x80004005 gives
 * "E_FAIL". The strings are literals: they last for the whole program and the caller must not free
 * them. A new constant needs its own case here, and its value must differ from the others, since
 * duplicate case labels do not compile.
 */
#include "platform/movie/MovieResult.h"

namespace platform::movie {

const char* MovieResultName(HResult r) {
    switch (r) {
    case S_OK:
        return "S_OK";
    case S_FALSE:
        return "S_FALSE";
    case MS_S_PENDING:
        return "MS_S_PENDING";
    case MS_S_NOUPDATE:
        return "MS_S_NOUPDATE";
    case MS_S_ENDOFSTREAM:
        return "MS_S_ENDOFSTREAM";
    case E_NOTIMPL:
        return "E_NOTIMPL";
    case E_NOINTERFACE:
        return "E_NOINTERFACE";
    case E_POINTER:
        return "E_POINTER";
    case E_FAIL:
        return "E_FAIL";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    case E_INVALIDARG:
        return "E_INVALIDARG";
    case CO_E_NOTINITIALIZED:
        return "CO_E_NOTINITIALIZED";
    case MS_E_SAMPLEALLOC:
        return "MS_E_SAMPLEALLOC";
    case MS_E_PURPOSEID:
        return "MS_E_PURPOSEID";
    case MS_E_NOSTREAM:
        return "MS_E_NOSTREAM";
    case MS_E_INCOMPATIBLE:
        return "MS_E_INCOMPATIBLE";
    case MS_E_NOTINIT:
        return "MS_E_NOTINIT";
    case MS_E_SOURCEALREADYDEFINED:
        return "MS_E_SOURCEALREADYDEFINED";
    case MS_E_INVALIDSTREAMTYPE:
        return "MS_E_INVALIDSTREAMTYPE";
    case MS_E_NOTRUNNING:
        return "MS_E_NOTRUNNING";
    case VFW_E_NOT_FOUND:
        return "VFW_E_NOT_FOUND";
    case VFW_E_INVALID_FILE_FORMAT:
        return "VFW_E_INVALID_FILE_FORMAT";
    case VFW_E_UNSUPPORTED_STREAM:
        return "VFW_E_UNSUPPORTED_STREAM";
    case VFW_E_FILE_TOO_SHORT:
        return "VFW_E_FILE_TOO_SHORT";
    // The number is lost here, so a log that needs it has to print the code as well.
    default:
        return "UNKNOWN";
    }
}

} // namespace platform::movie
