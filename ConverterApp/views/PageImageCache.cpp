/*
 * Each member locks mutex_ for its whole body. find returns an image by value, not the pointer
 * QCache holds, because a later insert may delete that pointer once the lock is released.
 */
#include "PageImageCache.h"

PageImageCache::PageImageCache(qsizetype totalCostLimit) : cache_(totalCostLimit) {}

std::optional<QImage> PageImageCache::find(const QString& key) {
    std::lock_guard lock(mutex_);
    if (const QImage* image = cache_.object(key)) return *image;
    return std::nullopt;
}

void PageImageCache::insert(const QString& key, const QImage& image) {
    if (image.isNull()) return;
    std::lock_guard lock(mutex_);
    cache_.insert(key, new QImage(image), cost(image));
}

qsizetype PageImageCache::removeIf(const std::function<bool(const QString& key)>& drop) {
    std::lock_guard lock(mutex_);
    qsizetype removed = 0;
    for (const QString& key : cache_.keys()) {
        // Iterates a snapshot of the keys, since remove changes the cache. Counting only
        // successful removes gives what actually went.
        if (drop(key) && cache_.remove(key)) ++removed;
    }
    return removed;
}

qsizetype PageImageCache::totalCost() const {
    std::lock_guard lock(mutex_);
    return cache_.totalCost();
}

qsizetype PageImageCache::totalCostLimit() const {
    std::lock_guard lock(mutex_);
    return cache_.maxCost();
}

qsizetype PageImageCache::cost(const QImage& image) { return image.bytesPerLine() * image.height(); }
