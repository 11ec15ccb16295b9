// Ids of the program's dialogs, their controls and its images, shared by the
// resource scripts beside this header, the dialog classes and the tests. One
// group per dialog (or per set of dialogs built from the same controls): the
// dialog first, then its controls by value. A value may have a name in more
// than one group; within a dialog every control has one name.
#pragma once

// About box (controls.rc): the credits scroller over the picture.
#define IDD_ABOUT 100
#define IDB_ABOUT_PICTURE 304
#define IDC_CREDITS 1496

// Main window (dialogs.rc).
#define IDD_MAIN_FILER 102

// Progress window of the program's long operations (job.rc).
#define IDD_PROGRESS 142
#define IDC_PROGRESS_BAR 1026
#define IDC_PROGRESS_PERCENT 1029
#define IDC_PROGRESS_FILE 1030
#define IDC_PROGRESS_INDEX 1040
#define IDC_PROGRESS_ABORT 1216
#define IDC_PROGRESS_KIND 1270
#define IDC_PROGRESS_LEVEL 1271
#define IDC_PROGRESS_ELAPSED_LABEL 1275
#define IDC_PROGRESS_ELAPSED 1276
#define IDC_PROGRESS_REMAINING_LABEL 1277
#define IDC_PROGRESS_REMAINING 1278

// Password prompt (dialogs.rc).
#define IDD_PASSWORD 144
#define IDC_PASSWORD 1039
#define IDC_PASSWORD_PROMPT 1059
#define IDC_PASSWORD_MASK 1503

// Same-name question (dialogs.rc).
#define IDD_SAME_NAME 146
#define IDC_OVERWRITE_ALL 1046
#define IDC_RENAME_AS 1047
#define IDC_SKIP_ALL 1048
#define IDC_SAME_NAME_QUESTION 1049
#define IDC_SAME_NAME 1050
#define IDC_OVERWRITE 1055
#define IDC_SKIP 1056
#define IDC_CANCEL_BATCH 1057

// Rename box (dialogs.rc).
#define IDD_RENAME 147
#define IDC_CURRENT_NAME 1051
#define IDC_NEW_NAME 1052
#define IDC_CURRENT_LABEL 1053
#define IDC_NEW_LABEL 1054

// Error log of a batch (dialogs.rc).
#define IDD_ERROR_LOG 294
#define IDC_ERROR_LOG 1498

// Destination controls of the extract, compress and split options dialogs
// (split's apply button has an id of its own).
#define IDC_APPLY 4
#define IDC_BROWSE 1035
#define IDC_SAME_PATH 1036
#define IDC_FOLDER_LABEL 1038
#define IDC_AUTO_FOLDER 1060
#define IDC_AFTER_OPEN 1063
#define IDC_FOLDER 1272

// Extract options, and single extract with its flat-extract check (extract.rc).
#define IDD_UNCOMPRESS 143
#define IDD_UNIT_UNCOMPRESS 213
#define IDC_NOT_FOLDER 1061

// Extraction page of the settings dialog (extract.rc).
#define IDD_UNCOMPRESS_OPT 214
#define IDC_ONE_FOLDER 1265
#define IDC_ONE_FILE 1266
#define IDC_AUTO_FOLDER_GROUP 1267
#define IDC_ONE_FOLDER_CHECK 1268
#define IDC_AFTER_OPEN_GROUP 1378
#define IDC_MULTI_COMMON 1379
#define IDC_TAIL_DEGIT 1380
#define IDC_TAIL_CHAR 1381
#define IDC_DELETE_CHAR 1382

// File, folder and two-pane compress options (compress.rc).
#define IDD_FILE_COMPRESS 145
#define IDD_FOLDER_COMPRESS 148
#define IDD_ITEM_COMPRESS 317
#define IDC_FORMAT 1021
#define IDC_ARCHIVE_NAME_LABEL 1041
#define IDC_ARCHIVE_NAME 1042
#define IDC_EACH_MODE 1044
#define IDC_NON_COMPRESS 1064
#define IDC_OPTION 1426

// Non-compress page of the settings dialog (compress.rc).
#define IDD_NON_COMPRESS 219
#define IDC_PATTERN_ADD 3
#define IDC_PATTERN_DELETE 4
#define IDC_PATTERN_UP 5
#define IDC_PATTERN_DOWN 6
#define IDC_PATTERN_LIST 1235
#define IDC_PATTERN_GROUP 1422
#define IDC_PATTERN_EXAMPLE 1505

// Standard page of the compression option sheet (compress.rc).
#define IDD_CONFIG_COMP_OPT 243
#define IDC_ZIP_LEVEL 1063
#define IDC_GZIP_LEVEL 1064
#define IDC_SPIN_ZIP_LEVEL 1065
#define IDC_CAB_MSZIP 1066
#define IDC_CAB_LZX 1067
#define IDC_LZX_LEVEL 1068
#define IDC_SPIN_LZX_LEVEL 1069
#define IDC_SPIN_GZIP_LEVEL 1070
#define IDC_ZIP_PASSWORD 1073
#define IDC_LZX_LABEL 1076
#define IDC_CAB_NONE 1144
#define IDC_LZH5 1145
#define IDC_LZH0 1146
#define IDC_LZH_HEADER 1148
#define IDC_SPIN_LZH_HEADER 1149
#define IDC_BZIP2_BLOCK 1159
#define IDC_SPIN_BZIP2_BLOCK 1160

// Outside archivers' page of the compression option sheet (archivers.rc).
#define IDD_CONFIG_COMP_OPT_EX 244
#define IDC_RAR_LEVEL 1082
#define IDC_RAR_PASSWORD 1083
#define IDC_GCA_MODE 1086
#define IDC_GCA_ENCRYPT 1087
#define IDC_GCA_OPTIMIZE 1088
#define IDC_GCA_HEADER 1089
#define IDC_7Z_GROUP 1112
#define IDC_RAR_MULTI 1151
#define IDC_RAR_UNIT 1152
#define IDC_RAR_DETAIL 1153
#define IDC_RAR_SIZE 1154
#define IDC_SPIN_RAR_SIZE 1155
#define IDC_RAR_SOLID 1161
#define IDC_RAR_RECOVERY 1162
#define IDC_RAR_LOCK 1164
#define IDC_RAR_NAME_CRYPT 1165
#define IDC_7Z_FORMAT 1250
#define IDC_7Z_TEMPLATE 1251
#define IDC_7Z_SOLID 1253
#define IDC_7Z_HEADER_COMPRESS 1254
#define IDC_7Z_PASSWORD 1255
#define IDC_7Z_HEADER_ENCRYPT 1256
#define IDC_7Z_HEADER_FULL 1261
#define IDC_7Z_THREAD 1264
#define IDC_7Z_COMMAND 1281
#define IDC_ADD_COMMAND 1294

// Text-encode page of the compression option sheet (textencode.rc).
#define IDD_CONFIG_TEXT_ENCODE 245
#define IDC_MIME 1175
#define IDC_BEGIN_BASE64 1176
#define IDC_JAPANESE 1177
#define IDC_ENGLISH 1178
#define IDC_UUE_OWNER 1179
#define IDC_SPIN_UUE_OWNER 1180
#define IDC_UUE_GROUP 1181
#define IDC_SPIN_UUE_GROUP 1182
#define IDC_UUE_OTHER 1183
#define IDC_SPIN_UUE_OTHER 1184
#define IDC_XXE_OWNER 1185
#define IDC_SPIN_XXE_OWNER 1186
#define IDC_XXE_GROUP 1187
#define IDC_SPIN_XXE_GROUP 1188
#define IDC_XXE_OTHER 1189
#define IDC_SPIN_XXE_OTHER 1190
#define IDC_LINE_LENGTH 1196
#define IDC_SPIN_LINE_LENGTH 1197
#define IDC_BASE64_OWNER 1204
#define IDC_SPIN_BASE64_OWNER 1205
#define IDC_BASE64_GROUP 1206
#define IDC_SPIN_BASE64_GROUP 1207
#define IDC_BASE64_OTHER 1208
#define IDC_SPIN_BASE64_OTHER 1209
#define IDC_BASE64_MODE_LABEL 1210
#define IDC_UUE_SIZE 1211
#define IDC_XXE_SIZE 1212
#define IDC_BASE64_JIS 1213

// Split options (split.rc), with the destination controls above.
#define IDD_DIVIDE 176
#define IDC_DIVIDE_FORMAT 1125
#define IDC_DIVIDE_FORMAT_RADIO 1126
#define IDC_DIVIDE_SIZE_RADIO 1127
#define IDC_DIVIDE_OWN_SIZE 1128
#define IDC_DIVIDE_OWN_SPIN 1129
#define IDC_DIVIDE_OWN_TYPE 1130
#define IDC_DIVIDE_NAME 1134
#define IDC_DIVIDE_NAME_LABEL 1135
#define IDC_DIVIDE_APPLY 1423
#define IDC_DIVIDE_REC_TYPE 1439

// CRC list verification and calculation windows (split.rc).
#define IDD_CRC_CHECK 187
#define IDD_CRC_CALC 188
#define IDC_CRC_OUTPUT 3
#define IDC_CRC_PROGRESS 1026
#define IDC_CRC_LIST 1215
#define IDC_CRC_ELAPSED_LABEL 1275
#define IDC_CRC_ELAPSED 1276
#define IDC_CRC_REMAINING_LABEL 1277
#define IDC_CRC_REMAINING 1278
#define IDC_CRC_CLOSE 1437

// GCA password prompt: a typed password or a key file (dialogs.rc).
#define IDD_GCA_PASSWORD 152
#define IDC_GCA_PASSWORD_MODE 1090
#define IDC_GCA_KEYFILE_MODE 1091
#define IDC_GCA_KEYFILE 1092
#define IDC_GCA_PASSWORD 1093
#define IDC_GCA_PROMPT 1094
#define IDC_GCA_BROWSE 1095
#define IDC_GCA_MASK 1503
