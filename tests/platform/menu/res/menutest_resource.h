/* Resource IDs 100 and 101 and item IDs 1001 to 1007, with 500 kept apart. */
#define IDR_BAR 100
#define IDR_EXTENDED 101

#define ID_NEW 1001
#define ID_EXIT 1002
#define ID_LUNA 1003
#define ID_CLASSIC 1004
#define ID_HELP 1005
#define ID_UNDO 1006
#define ID_RADIO 1007
#define ID_EDIT_POPUP 500
