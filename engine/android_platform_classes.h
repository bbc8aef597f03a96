#pragma once

// Desktop stand-ins of the Android platform classes the game reaches through the bridge:
//   "com.unity3d.player.UnityPlayer"  static field currentActivity: the activity, with
//        startActivity(intent) (desktop share: the intent's text goes to the clipboard and a toast
//        says so) and getPackageManager() -> getInstalledPackages(flags) -> a list (size, get);
//        the desktop list is empty;
//   "android.widget.Toast"  static makeText(activity, text, duration) -> toast with show();
//        static fields LENGTH_SHORT 0, LENGTH_LONG 1;
//   "android.content.Intent"  constructor, setAction, setType, setPackage, putExtra(key, text),
//        static createChooser(intent, title); static fields ACTION_SEND, EXTRA_TEXT.

namespace engine::android {

void RegisterPlatformClasses();

}  // namespace engine::android
