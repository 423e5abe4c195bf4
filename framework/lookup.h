// Lookups: a form field whose value must be a key value of another file (the tape's category in
// the category file). When it is not, or the user asks for the list, a browse table of the other
// file pops up next to the field in select mode so that a value can be picked.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/form_action.h"
#include "platform/store/field.h"
#include "platform/store/record_file.h"

namespace framework {

// Checks the form field against the other file. Copies form_field into lookup_key_field (the
// first component of `key` of `file`). The pick is needed when accepted_key is the LOOKUP key
// (5), when the form field is blank, or when no record of `file` has that key value (any error
// of the read by key). Returns 0 when no pick is needed; the other file's buffer then holds the
// matching record. Otherwise makes the other file forget its current record, places the next
// window at the field after the one just completed and returns 1: the caller then runs the other
// file's table to pick a record.
// accepted_key: the key that ended the form field.
int LookUpRelatedRecord(store::Field lookup_key_field, store::Field form_field,
                        store::RecordFile& file, size_t key, int accepted_key);

// The whole calling pattern of a form on completion of a looked-up field: LookUpRelatedRecord, and
// when a pick is needed, the pick table (pick_table runs the other file's browse table to pick a
// record and hands back what it picked). A row picked with Enter copies the lookup key field into
// the form field and redisplays the form. Returns true when the form goes on with the next field,
// false when the cursor stays on this one (the user left the table without picking).
bool LookupField(store::Field lookup_key_field, store::Field form_field, store::RecordFile& file,
                 size_t key, int accepted_key, const std::function<FormResult()>& pick_table);

}  // namespace framework
