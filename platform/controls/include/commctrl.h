// The common controls, as program code includes them.
#pragma once

#include "win/ctl_comboboxex.h"
#include "win/ctl_common.h"
#include "win/ctl_header.h"
#include "win/ctl_imagelist.h"
#include "win/ctl_listview.h"
#include "win/ctl_progress.h"
#include "win/ctl_propsheet.h"
#include "win/ctl_statusbar.h"
#include "win/ctl_tab.h"
#include "win/ctl_tooltip.h"
#include "win/ctl_trackbar.h"
#include "win/ctl_treeview.h"
#include "win/ctl_updown.h"
