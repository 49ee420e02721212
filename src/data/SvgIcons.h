#pragma once

#include "platform/IconCollection.h"

// The icons of the data module's icon collection in their image-number order.
QList<IconCollection::Entry> svgIconEntries();
