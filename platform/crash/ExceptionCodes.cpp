/*
 * Maps a fault signal and its si_code onto the exception code a dump records, and decides which
 * codes form the fault table. IsTableFault joins the two. It first rules out signals sent by a
 * process and SIGABRT, then checks the mapped code against the table.
 */
#include "platform/crash/ExceptionCodes.h"

#include <csignal>

namespace crash {

bool IsVectoredCode(uint32_t code) {
    switch (code) {
        case kAccessViolation:
        case kInPageError:
        case kIllegalInstruction:
        case kArrayBoundsExceeded:
        case kFloatDivideByZero:
        case kFloatInvalidOperation:
        case kIntDivideByZero:
        case kIntOverflow:
        case kPrivilegedInstruction:
        case kStackOverflow:
        case kDatatypeMisalignment:
            return true;
        default:
            return false;
    }
}

uint32_t ExceptionCodeForSignal(int signalNumber, int siCode, bool nearStackLimit) {
    switch (signalNumber) {
        case SIGSEGV:
            // A sent SIGSEGV (si_code <= 0) is never reported as a stack overflow.
            return siCode > 0 && nearStackLimit ? kStackOverflow : kAccessViolation;
        case SIGBUS:
            return siCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
        case SIGILL:
            return siCode == ILL_PRVOPC || siCode == ILL_PRVREG ? kPrivilegedInstruction
                                                                : kIllegalInstruction;
        case SIGFPE:
            // FPE_FLTOVF, FPE_FLTUND and FPE_FLTRES map to codes outside the table, so those
            // faults take the "UNH" path.
            switch (siCode) {
                case FPE_INTDIV:
                    return kIntDivideByZero;
                case FPE_INTOVF:
                    return kIntOverflow;
                case FPE_FLTDIV:
                    return kFloatDivideByZero;
                case FPE_FLTOVF:
                    return kFloatOverflow;
                case FPE_FLTUND:
                    return kFloatUnderflow;
                case FPE_FLTRES:
                    return kFloatInexactResult;
                case FPE_FLTSUB:
                    // FPE_FLTSUB is a subscript out of range.
                    return kArrayBoundsExceeded;
                default:
                    return kFloatInvalidOperation;
            }
        default:
            // SIGABRT and any signal not listed above.
            return kFatalAppExit;
    }
}

bool IsTableFault(int signalNumber, int siCode) {
    if (siCode <= 0 || signalNumber == SIGABRT) return false;
    // Passing false for nearStackLimit cannot change the answer, because stack overflow and access
    // violation are both in the table.
    return IsVectoredCode(ExceptionCodeForSignal(signalNumber, siCode, false));
}

}  // namespace crash
