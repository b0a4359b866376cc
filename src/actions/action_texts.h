/* The string-table numbers of the texts that the actions after extraction show. The
   resource script reads them through ui/resource_ids.h, so it holds only #define lines
   that the resource compiler reads. */
#ifndef QVSFX_ACTIONS_ACTION_TEXTS_H
#define QVSFX_ACTIONS_ACTION_TEXTS_H

#define IDS_GROUP_ERROR 350
#define IDS_EXTENSION_ERROR 390
#define IDS_START_FAILED_BASE 400
#define IDS_START_UNKNOWN 433
#define IDS_DDE_DISCONNECTED 461
#define IDS_DDE_CRITICAL 462
#define IDS_EXTRACTION_DONE 490
#define IDS_EXTRACTION_WARNINGS 491
#define IDS_TEST_OK 492
#define IDS_TEST_WARNINGS 493
#define IDS_RUN_QUESTION 505
#define IDS_GROUPS_QUESTION 506
#define IDS_EXTENSIONS_QUESTION 507
#define IDS_FILE_TYPE 570
#define IDS_FILE_TYPE_NAME 571

#endif
