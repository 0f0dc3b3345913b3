// The notifications that the parts of the application send one another (platform/notifications.h).
// They carry no object unless one is named.
#pragma once

namespace zerb::notification {

// The computer list has reloaded.
inline constexpr char kConnectionsUpdated[] = "NOTIFICATION_NAME_CONNECTIONS_UPDATED";
// The user has confirmed that all saved computers are to be erased.
inline constexpr char kEraseAllManualConnections[] =
    "NOTIFICATION_NAME_ERASE_ALL_MANUAL_CONNECTIONS";
// A setting was changed outside the settings screens.
inline constexpr char kSettingsUpdated[] = "NOTIFICATION_NAME_SETTINGS_UPDATED";
inline constexpr char kPasslockDismiss[] = "NOTIFICATION_NAME_PASSLOCK_DISMISS";
// Stored data could not be read or written. The object is the message for the user.
inline constexpr char kStorageProblem[] = "NOTIFICATION_NAME_STORAGE_PROBLEM";

// The discovered computers have changed.
inline constexpr char kQuennetConnectionsUpdated[] =
    "NOTIFICATION_NAME_QUENNET_CONNECTIONS_UPDATED";
// The object is "1" signed in, "0" signed out or failed, or "2" credentials refused.
inline constexpr char kQuennetSignOnStatus[] = "NOTIFICATION_NAME_QUENNET_SIGN_ON_STATUS";
// Asks for a sign-in. The object is a QStringList of the user name and the password.
inline constexpr char kQuennetSignInCredentials[] = "NOTIFICATION_NAME_QUENNET_SIGN_IN_CREDENTIALS";

// Asks the search tab to search. The object is a QStringList of the text and the remote folder.
inline constexpr char kDoFileSearch[] = "NOTIFICATION_NAME_DO_LOCAL_FILE_SEARCH";

// The outcome of the preflight's probe.
inline constexpr char kDataNetworkOK[] = "DataNetworkOKStartRemoteView";
inline constexpr char kDataNetworkNotOK[] = "DataNetworkNotOK";

inline constexpr char kScreenConnected[] = "SCREEN_CONNECTED_NOTIFICATION_NAME";
inline constexpr char kScreenDisconnected[] = "SCREEN_DISCONNECTED_NOTIFICATION_NAME";

}  // namespace zerb::notification
