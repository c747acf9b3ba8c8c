#pragma once
// The layout of a report run, private to the report engine: reads the description and the rows
// and hands each finished page to a sink.

#include "platform/report/Page.h"
#include "platform/report/Report.h"

namespace report::detail {

// Runs the report once; returns the number of pages handed to the sink.
int run(Report& report, PageSink& sink, Resources& resources);
// Whether an enabled printable shows the number of pages (the pages must then be kept until the
// run has ended).
bool showsPageCount(const Report& report);

} // namespace report::detail
