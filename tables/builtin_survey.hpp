#pragma once
// The survey data that texreport carries in itself.
#include "survey_groups.hpp"

namespace tables {

const SurveyGroups& builtin_survey_groups();

}  // namespace tables
