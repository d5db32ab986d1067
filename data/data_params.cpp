#include "data/data_params.h"

#include "vars/store_ops.h"

namespace cx::data {

void storeValue(RunContext& ctx, uview name, uview value) {
  if (!name.empty()) vars::putVariable(ctx, name, value);
}

ustr elementName(uview array, size_t i, uview j) {
  ustr name(array);
  name += u'_';
  name += toDecimalUnsigned(i);
  name += u'_';
  name += j;
  return name;
}

void storeElement(RunContext& ctx, uview array, uview name, uview value) {
  const vars::ArrayMember member{array};
  vars::putVariable(ctx, name, value, &member);
}

}  // namespace cx::data
