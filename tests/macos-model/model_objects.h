// The model's objects. On a Mac every Core Foundation object is an
// Objective-C object too (CFRetain and -retain are one count, a CFString is an
// NSString), so here each one is an Objective-C object of a model class on
// GNUstep's Foundation: strings are NSStrings and arrays NSArrays (so that
// Foundation takes them as such), everything else derives from
// TelmonModelObject.
//
// Every model object is counted from its allocation to its last release; the
// count lives in the model's registry (model_objects.mm), shared by all
// classes through TELMON_MODEL_COUNTED. An object released for the last time
// lets go of what it holds at once (-telmonDied), as Apple's would, but its
// memory is kept until the launch ends, so that one more release is caught.

#pragma once

#import <Foundation/Foundation.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telmon::macos_model {
void objectMade(id object);
// Singletons and constants: retains and releases do nothing, as on a Mac.
void objectLivesForever(id object);
void objectRetained(id object);
void objectReleased(id object);
NSUInteger referencesOf(id object);

// UTF-8 of any NSString (a model string or one of Foundation's own).
std::string utf8Of(NSString* string);
}  // namespace telmon::macos_model

// What a counted object does when its last reference goes.
@protocol TelmonCounted
- (void)telmonDied;
@end

#define TELMON_MODEL_COUNTED                                                                  \
  +(id)allocWithZone : (NSZone*)zone {                                                        \
    id made = [super allocWithZone:zone];                                                     \
    telmon::macos_model::objectMade(made);                                                    \
    return made;                                                                              \
  }                                                                                           \
  -(id)retain {                                                                               \
    telmon::macos_model::objectRetained(self);                                                \
    return self;                                                                              \
  }                                                                                           \
  -(oneway void)release {                                                                     \
    telmon::macos_model::objectReleased(self);                                                \
  }                                                                                           \
  -(NSUInteger)retainCount {                                                                  \
    return telmon::macos_model::referencesOf(self);                                           \
  }

@interface TelmonModelObject : NSObject <TelmonCounted>
@end

// A CFString: UTF-16 code units, unpaired surrogates and all.
@interface TelmonModelString : NSString <TelmonCounted> {
  std::vector<unichar>* _units;
}
// +1, as a Create function hands it out.
+ (instancetype)newWithUnits:(const unichar*)units length:(NSUInteger)length;
+ (instancetype)newWithUTF8:(std::string_view)text;
@end

// A CFArray: holds one reference to each item.
@interface TelmonModelArray : NSArray <TelmonCounted> {
  std::vector<id>* _items;
}
// +1; takes its own reference to each item.
+ (instancetype)newWithItems:(const std::vector<id>&)items;
@end
