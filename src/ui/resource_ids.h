/* The numbers of the self-extractor's resources: dialogs, their controls, string-table
   texts, the icon and the empty-archive template. The resource script and the code both
   include this file, so it holds only #define lines that the resource compiler reads. */
#ifndef QVSFX_UI_RESOURCE_IDS_H
#define QVSFX_UI_RESOURCE_IDS_H

/* Dialog templates. */
#define IDD_ABOUT 100
#define IDD_VIEWER 104
#define IDD_PASSWORD 105
#define IDD_OVERWRITE 106
#define IDD_PROGRESS 107
#define IDD_MAIN 1000
#define IDD_MAIN_SMALL 1001

/* The program icon and the custom resource holding the 22-byte empty archive. */
#define IDI_PROGRAM 3
#define IDR_EMPTY_ARCHIVE 6

/* Main dialog (template 1000). The open-file dialog owns 1088 to 1152; the numbers of
   the controls it fills (directory list 1121, drive list 1137) are its own. */
#define IDC_EXTRACT 1
#define IDC_CANCEL 2
#define IDC_ABOUT 1000
#define IDC_INFORMATION 1002
#define IDC_DESTINATION 1007
#define IDC_IDLE_LINE 1008
#define IDC_EXTRACTED 1009
#define IDC_REQUIRED 1010
#define IDC_AVAILABLE 1011
#define IDC_PROGRESS_NAME 1012
#define IDC_RECREATE_DIRS 1013
#define IDC_RUN_AFTER 1014
#define IDC_REGISTER_EXTENSIONS 1015
#define IDC_PROGRESS_LABEL 1016
#define IDC_FIGURES_FRAME 1018
#define IDC_OVERWRITE_PROMPT 1019
#define IDC_OVERWRITE_ALWAYS 1020
#define IDC_OVERWRITE_NEVER 1021
#define IDC_DISPLAY_MESSAGES 1022
#define IDC_WARNINGS 1023
#define IDC_CREATE_GROUPS 1024
#define IDC_EXTRACTED_LABEL 1028
#define IDC_WARNINGS_LABEL 1029
#define IDC_PROGRESS_MARK 1031
#define IDC_TEST 1032
/* The open-file dialog's own controls: hidden in the template, never used. */
#define IDC_OFN_HELP 1038
#define IDC_OFN_READ_ONLY 1040
#define IDC_OFN_CURRENT_DIR 1088
#define IDC_OFN_TYPES_LABEL 1089
#define IDC_OFN_NAME_LABEL 1090
#define IDC_DRIVES_LABEL 1091
#define IDC_OFN_FILE_LIST 1120
#define IDC_DIRECTORY_LIST 1121
#define IDC_OFN_TYPES 1136
#define IDC_DRIVE_LIST 1137
#define IDC_OFN_NAME 1152

/* Overwrite question (dialog 106); "Yes" is 6 and "No" 7, the message-box numbers. */
#define IDC_QUESTION_TEXT 1004
#define IDC_OVERWRITE_YES 6
#define IDC_OVERWRITE_NO 7
#define IDC_OVERWRITE_EVERY 1008
#define IDC_OVERWRITE_NONE 1017
#define IDI_SYSTEM_QUESTION 32514

/* Password question (dialog 105). */
#define IDC_PASSWORD_OK 1
#define IDC_PASSWORD_SKIP 2
#define IDC_PASSWORD_SKIP_ALL 3
#define IDC_PASSWORD_EDIT 1005
#define IDC_PASSWORD_NAME 1024

/* Text viewer (dialog 104) and About box (dialog 100). */
#define IDC_VIEWER_TEXT 1004
#define IDC_VIEWER_CLOSE 2
#define IDC_ABOUT_LINE 1140
#define IDC_ABOUT_TEXT 1141
#define IDC_ABOUT_CLOSE 1

/* String-table texts; those the actions after extraction show are numbered in their
   own header, which the resource compiler reads through this one. */
#include "actions/action_texts.h"
#define IDS_INVALID_OPTIONS 452
#define IDS_CANNOT_CREATE_DIR 454
#define IDS_WARNING 480
#define IDS_FILE_EXISTS 501
#define IDS_WITH_THIS_ONE 502
#define IDS_CREATE_DIR 503
#define IDS_EXIT_QUESTION 504
#define IDS_EXTRACTED 511
#define IDS_SKIPPING 512
#define IDS_TESTING 514
#define IDS_TESTED 515
#define IDS_AUTHENTIC_MARK 530
#define IDS_AUTHENTIC_TITLE 531
#define IDS_AUTHENTIC_TEXT 532
#define IDS_INSERT_DISK 550
#define IDS_INSERT_LAST_DISK 551

#endif
