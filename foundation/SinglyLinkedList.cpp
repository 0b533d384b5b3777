/*
 * Logs on behalf of the list template, so its header needs no debugger include.
 */
#include "foundation/SinglyLinkedList.h"

#include "foundation/Debugger.h"

void ReportPopOfEmptyList() {
    LogLine("SinglyLinkedList::Pop on an empty list; pushes and pops are unbalanced");
}
